// The exports of PGPSC.DLL.
#include "pgplog/PGPlogLibrary.h"

#include "LogSink.h"

int SendPGPlogMsg(HWND, const char* text) {
    if (!text) return 0;
    // An exception, such as a failed allocation, must not reach a caller of the C interface.
    try {
        return LogSink::Instance().Append(text) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int SetPGPlogSink(const char* path) {
    try {
        // A std::string must not be built from a null pointer.
        return LogSink::Instance().Open(path ? path : "") ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
