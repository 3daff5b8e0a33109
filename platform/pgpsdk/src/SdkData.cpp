// SDK-allocated memory: a SecureBytes buffer whose front room holds the size and a tag.
#include "SdkData.h"

#include <cstdint>
#include <cstdlib>

namespace pgpsdk {
namespace {

constexpr std::uint64_t kDataTag = 0x5047504441544131ull;

struct DataHeader {
    std::uint64_t tag;
    std::size_t size;
};
// The header is written into the front room, so it must not outgrow it.
static_assert(sizeof(DataHeader) <= SecureBytes::kFrontRoom);

// The header ends right where the bytes begin; it does not sit at the start of the allocation,
// which is kFrontRoom bytes before data.
DataHeader* headerOf(void* data) noexcept {
    return reinterpret_cast<DataHeader*>(static_cast<std::uint8_t*>(data) - sizeof(DataHeader));
}

}  // namespace

void* allocateData(const void* bytes, std::size_t size) {
    SecureBytes copy;
    copy.reserve(size);
    copy.append(bytes, size);
    return handOverData(std::move(copy));
}

void* handOverData(SecureBytes&& bytes) {
    // A buffer that never allocated has no pointer to give; reserving one byte makes even an empty
    // result a non-null pointer that freeData() can take back.
    if (bytes.data() == nullptr) bytes.reserve(1);
    std::size_t size = 0;
    std::uint8_t* data = bytes.release(size);
    // Fits even when the buffer is full, because reserve() allocates one byte beyond the capacity.
    data[size] = 0;
    DataHeader* header = headerOf(data);
    header->tag = kDataTag;
    header->size = size;
    return data;
}

bool freeData(void* data) noexcept {
    if (data == nullptr) return false;
    DataHeader* header = headerOf(data);
    if (header->tag != kDataTag) return false;
    const std::size_t size = header->size;
    wipeMemory(data, size + 1);
    // This also erases the tag, so it comes after the last use of the header.
    wipeMemory(header, sizeof(DataHeader));
    // malloc's own pointer lies kFrontRoom bytes before data.
    std::free(static_cast<std::uint8_t*>(data) - SecureBytes::kFrontRoom);
    return true;
}

}  // namespace pgpsdk
