// The plug-in's process-wide objects.
#include "frame/SharedState.h"

SharedState& Shared() {
    static SharedState state;
    return state;
}
