// AddressList: addresses in order of appending.
#include "pgp/AddressList.h"

void AddressList::Append(const std::string& address) {
    m_addresses.push_back(address);
}

void AddressList::Clear() {
    m_addresses.clear();
}
