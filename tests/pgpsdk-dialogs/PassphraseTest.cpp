// The passphrase holder leaves no copy of its text behind when it is moved.
#include <gtest/gtest.h>

#include <utility>

#include "pgpsdk/Passphrase.h"

using pgpsdk::Passphrase;

// A short text would fit in a string's in-object buffer, where a move copies it and leaves the
// old bytes in the moved-from object; the holder must hand over the same storage instead.
TEST(Passphrase, MoveHandsOverTheSameStorage) {
    for (const char* text : {"", "a", "short", "a passphrase well beyond any in-object buffer"}) {
        Passphrase first(text);
        const char* storage = first.c_str();
        Passphrase second(std::move(first));
        EXPECT_EQ(second.c_str(), storage) << text;
        EXPECT_EQ(second.view(), text);
        EXPECT_TRUE(first.empty());

        Passphrase third("other");
        third = std::move(second);
        EXPECT_EQ(third.c_str(), storage) << text;
        EXPECT_EQ(third.view(), text);
        EXPECT_TRUE(second.empty());
    }
}

TEST(Passphrase, KeepsEveryByte) {
    const std::string_view text("with\0nul and \xff", 14);
    const Passphrase passphrase(text);
    EXPECT_EQ(passphrase.view(), text);
    EXPECT_EQ(passphrase.size(), 14u);
}
