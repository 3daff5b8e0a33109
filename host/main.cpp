// b2host: the headless B2 host.
#include "HostMain.h"

int main(int argc, char** argv) { return b2host::hostMain(argc, argv); }
