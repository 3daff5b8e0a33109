// SDK-allocated memory with a header in front of the bytes handed out.
#include "SdkData.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "SecureBytes.h"

namespace pgpsdk {
namespace {

constexpr std::uint64_t kDataTag = 0x5047504441544131ull;

struct alignas(std::max_align_t) DataHeader {
    std::uint64_t tag;
    std::size_t size;
};

}  // namespace

void* allocateData(const void* bytes, std::size_t size) {
    auto* header = static_cast<DataHeader*>(std::malloc(sizeof(DataHeader) + size + 1));
    if (header == nullptr) throw std::bad_alloc();
    header->tag = kDataTag;
    header->size = size;
    auto* data = reinterpret_cast<std::uint8_t*>(header + 1);
    if (size > 0) std::memcpy(data, bytes, size);
    data[size] = 0;
    return data;
}

bool freeData(void* data) noexcept {
    if (data == nullptr) return false;
    auto* header = static_cast<DataHeader*>(data) - 1;
    if (header->tag != kDataTag) return false;
    wipeMemory(header, sizeof(DataHeader) + header->size + 1);
    std::free(header);
    return true;
}

}  // namespace pgpsdk
