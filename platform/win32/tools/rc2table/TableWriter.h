// Writes the resource model as a C++ source that defines the module's Win32ResourceTable.
#pragma once

#include <string>

#include "ResourceModel.h"

namespace rc2table {

class TableWriter final {
public:
    explicit TableWriter(const ResourceModel& model) : m_model(model) {}
    std::string source(const std::string& scriptName) const;

private:
    std::string stringTable() const;
    std::string versionResource() const;

    const ResourceModel& m_model;
};

}  // namespace rc2table
