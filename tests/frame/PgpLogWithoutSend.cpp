// A library named as PGP's log library whose log function has another name.
extern "C" int SendPGPlogMessage(void*, const char*) {
    return 1;
}
