// Loading shared objects by their DLL names, with DllMain called as the Win32 loader calls it.
#include "ModuleRegistry.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "LayerSettings.h"
#include "MessageSystem.h"

namespace win32 {

namespace {

// The host executable's handle: the classic image base, which is above 32 as a handle must be.
const HMODULE kHostModule = reinterpret_cast<HMODULE>(0x00400000);

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Only a bare file name is taken, so no caller can make the loader look outside its folder.
bool isBareFileName(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// As on Win32, a name without an extension means a ".dll".
std::string withExtension(std::string_view name) {
    std::string file(name);
    if (file.find('.') == std::string::npos) file += ".dll";
    return file;
}

// The file of the folder with that name: the exact spelling first, else the first that differs
// only in case (in name order, so the choice does not depend on the directory's order).
std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    std::vector<std::filesystem::path> matches;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (!equalIgnoringCase(file, name) || !entry.is_regular_file(error)) continue;
        if (file == name) return entry.path();
        matches.push_back(entry.path());
    }
    if (matches.empty()) return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

// dlsym also searches a library's dependencies; GetProcAddress and the resource lookup want
// only what the module itself defines.
void* ownSymbol(void* library, const char* name) {
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) return nullptr;
    link_map* own = nullptr;
    link_map* owner = nullptr;
    Dl_info info;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &own) != 0) return nullptr;
    if (::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0) return nullptr;
    return owner == own ? symbol : nullptr;
}

void* hostLibrary() {
    static void* host = ::dlopen(nullptr, RTLD_NOW);
    return host;
}

}  // namespace

ModuleRegistry& ModuleRegistry::instance() {
    static ModuleRegistry* registry = new ModuleRegistry;
    return *registry;
}

HMODULE ModuleRegistry::hostModule() {
    return kHostModule;
}

HMODULE ModuleRegistry::load(std::string_view name) {
    if (!isBareFileName(name)) {
        ::SetLastError(ERROR_BAD_PATHNAME);
        return nullptr;
    }
    std::lock_guard loader(m_loaderLock);
    const auto path = findInFolder(LayerSettings::instance().libraryFolder(), withExtension(name));
    if (!path) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (const HMODULE loaded = findLoaded(*path)) {
        std::lock_guard lock(m_mutex);
        ++m_modules.at(loaded).references;
        return loaded;
    }
    void* library = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        ::SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    HMODULE module;
    {
        std::lock_guard lock(m_mutex);
        m_lastHandle += 0x10000;
        module = reinterpret_cast<HMODULE>(m_lastHandle);
        m_modules.emplace(module, Module{library, *path, 1});
    }
    const auto entry = reinterpret_cast<DllEntry>(ownSymbol(library, "DllMain"));
    if (entry != nullptr && !entry(module, DLL_PROCESS_ATTACH, nullptr)) {
        // A refused attach gets no detach, as on Win32; the module is unloaded at once.
        {
            std::lock_guard lock(m_mutex);
            m_modules.erase(module);
        }
        ::dlclose(library);
        ::SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return module;
}

bool ModuleRegistry::release(HMODULE module) {
    if (module == kHostModule) return true;
    std::lock_guard loader(m_loaderLock);
    void* library;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_modules.find(module);
        if (found == m_modules.end()) {
            ::SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        if (--found->second.references > 0) return true;
        library = found->second.library;
    }
    if (const auto entry = reinterpret_cast<DllEntry>(ownSymbol(library, "DllMain")))
        entry(module, DLL_PROCESS_DETACH, nullptr);
    // Win32 keeps a module's classes after unloading it; here their procedures would dangle.
    MessageSystem::instance().unregisterClassesOf(module);
    {
        std::lock_guard lock(m_mutex);
        m_modules.erase(module);
    }
    ::dlclose(library);
    return true;
}

HMODULE ModuleRegistry::find(std::string_view name) const {
    const std::string file = withExtension(name);
    std::lock_guard lock(m_mutex);
    for (const auto& [handle, module] : m_modules)
        if (equalIgnoringCase(module.path.filename().string(), file)) return handle;
    return nullptr;
}

HMODULE ModuleRegistry::findByPath(const std::filesystem::path& path) const {
    if (fileName(kHostModule) == path.string()) return kHostModule;
    return findLoaded(path);
}

HMODULE ModuleRegistry::findLoaded(const std::filesystem::path& path) const {
    std::lock_guard lock(m_mutex);
    for (const auto& [handle, module] : m_modules)
        if (module.path == path) return handle;
    return nullptr;
}

void* ModuleRegistry::libraryOf(HMODULE module) const {
    if (module == kHostModule) return hostLibrary();
    std::lock_guard lock(m_mutex);
    const auto found = m_modules.find(module);
    return found == m_modules.end() ? nullptr : found->second.library;
}

FARPROC ModuleRegistry::procAddress(HMODULE module, const char* name) const {
    if (module == kHostModule) return LayerSettings::instance().hostExport(name).value_or(nullptr);
    void* library = libraryOf(module);
    return library == nullptr ? nullptr : reinterpret_cast<FARPROC>(ownSymbol(library, name));
}

std::optional<std::string> ModuleRegistry::fileName(HMODULE module) const {
    if (module == nullptr || module == kHostModule) {
        std::error_code error;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return std::nullopt;
        return exe.string();
    }
    std::lock_guard lock(m_mutex);
    const auto found = m_modules.find(module);
    if (found == m_modules.end()) return std::nullopt;
    return found->second.path.string();
}

const ResourceTable* ModuleRegistry::resources(HMODULE module) const {
    void* library = libraryOf(module == nullptr ? kHostModule : module);
    if (library == nullptr) return nullptr;
    const auto table = reinterpret_cast<Win32ResourceTableFunction>(ownSymbol(library, WIN32_RESOURCE_TABLE_SYMBOL));
    return table == nullptr ? nullptr : table();
}

}  // namespace win32
