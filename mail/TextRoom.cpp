// Room for large texts.
#include "mail/TextRoom.h"

// Plain room in small pages: asked for in huge pages (madvise MADV_HUGEPAGE), the first touch of
// the room took four to five times as long on the kernels measured last (128 MiB: some 50 ms in
// small pages, 200 to 250 ms in huge ones, each huge page cleared whole as it is faulted in), and
// that first touch is most of what writing a large text costs.
void ReserveText(std::string& text, std::size_t size) {
    text.reserve(size);
}
