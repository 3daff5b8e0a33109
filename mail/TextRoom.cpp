// Room for large texts, in huge pages where the system gives them.
#include "mail/TextRoom.h"

#include "PageAdvice.h"

void ReserveText(std::string& text, std::size_t size) {
    text.reserve(size);
    PageAdvice::HugePages(text.data(), size);
}
