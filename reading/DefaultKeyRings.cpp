// Opening and freeing the default key rings.
#include "reading/DefaultKeyRings.h"

DefaultKeyRings::DefaultKeyRings(PGPContextRef context) {
    if (::PGPOpenDefaultKeyRings(context, kPGPOpenKeyRingFlags_Mutable, &m_keys) != kPGPError_NoErr) m_keys = nullptr;
}

DefaultKeyRings::~DefaultKeyRings() {
    if (m_keys) ::PGPFreeKeySet(m_keys);
}
