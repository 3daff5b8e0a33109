// AddressList: the e-mail addresses an outgoing job takes from the address fields of its mail,
// in the order they were found.
#pragma once

#include <string>
#include <vector>

class AddressList final {
public:
    using const_iterator = std::vector<std::string>::const_iterator;

    // Appends a copy of address.
    void Append(const std::string& address);
    void Clear();
    bool Empty() const { return m_addresses.empty(); }

    const_iterator begin() const { return m_addresses.begin(); }
    const_iterator end() const { return m_addresses.end(); }

private:
    std::vector<std::string> m_addresses;
};
