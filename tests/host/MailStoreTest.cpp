// The host's mail store: ids the host makes, "TEMP", the current mail and the message view; an id
// is never a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HeaderFields.h"
#include "MailStore.h"
#include "MimeDocument.h"

namespace b2host {
namespace {

// The empty string and nullptr differ here: "TEMP" is known from the start with an empty source,
// while an id the store did not make gives nullptr and refuses both setSource and setCurrent.
TEST(MailStore, OnlyIdsTheHostMadeAreKnown) {
    MailStore store;
    const std::string id = store.add("Subject: a\r\n\r\nbody\r\n");
    EXPECT_STREQ(store.source(id), "Subject: a\r\n\r\nbody\r\n");
    EXPECT_STREQ(store.source("TEMP"), "");
    EXPECT_EQ(store.source("nope"), nullptr);
    EXPECT_FALSE(store.setSource("nope", "x"));
    EXPECT_TRUE(store.setSource("TEMP", "result"));
    EXPECT_STREQ(store.source("TEMP"), "result");
    EXPECT_FALSE(store.setCurrent("nope"));
    // The refused setCurrent leaves the choice as it was, which is no mail at all, since add does
    // not choose one.
    EXPECT_EQ(store.currentId(), nullptr);
}

TEST(MailStore, AnIdThatLooksLikeAPathNamesNoFile) {
    const auto folder = std::filesystem::temp_directory_path() / "b2host-store-test";
    // The folder has a fixed name, so what an earlier, aborted run left behind is removed before
    // create_directory.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::string existing = (folder / "existing").string();
    { std::ofstream(existing) << "Subject: on disk\r\n\r\n"; }
    MailStore store;
    // A file that exists, one that could be created, a relative path, a known id with more text
    // after it, and the empty id: each is looked up as a plain key and not found.
    for (const std::string& id : {existing, (folder / "new").string(), std::string("../../etc/passwd"),
                                  std::string("TEMP/../x"), std::string("")}) {
        EXPECT_EQ(store.source(id), nullptr) << id;
        EXPECT_FALSE(store.setSource(id, "written")) << id;
    }
    // The refused setSource must not have created the file either.
    EXPECT_FALSE(std::filesystem::exists(folder / "new"));
    std::filesystem::remove_all(folder);
}

TEST(MailStore, ChoosingOrRewritingTheCurrentMailResetsTheView) {
    MailStore store;
    const std::string a = store.add("a"), b = store.add("b");
    ASSERT_TRUE(store.setCurrent(a));
    store.setViewText("shown");
    EXPECT_EQ(store.viewOverride(), "shown");
    // Rewriting b, which is not the current mail, keeps the text shown for a; rewriting a itself
    // drops it.
    EXPECT_TRUE(store.setSource(b, "other"));
    EXPECT_EQ(store.viewOverride(), "shown");
    EXPECT_TRUE(store.setSource(a, "new"));
    EXPECT_FALSE(store.viewOverride());
    store.setViewText("again");
    ASSERT_TRUE(store.setCurrent(b));
    EXPECT_FALSE(store.viewOverride());
    // nullptr starts the walk, which follows the order of adding and ends in nullptr. "TEMP" does
    // not turn up in it.
    EXPECT_STREQ(store.nextId(nullptr), a.c_str());
    EXPECT_STREQ(store.nextId(a.c_str()), b.c_str());
    EXPECT_EQ(store.nextId(b.c_str()), nullptr);
}

// The body holds a line that looks like a Subject field, so each result also shows that the search
// stops at the empty line.
TEST(HeaderFields, ReadsAndReplacesSingleFields) {
    const std::string mail = "From: a@x\r\nSubject: one\r\n two\r\nTo: b@y\r\n\r\nSubject: body\r\n";
    // The block keeps the line end of its last field but not the empty line after it.
    EXPECT_EQ(HeaderFields::block(mail), "From: a@x\r\nSubject: one\r\n two\r\nTo: b@y\r\n");
    // Names match in any case, and a folded value is joined: "one\r\n two" reads as "one two".
    EXPECT_EQ(HeaderFields::value(mail, "subject"), "one two");
    EXPECT_FALSE(HeaderFields::value(mail, "Cc"));
    // The new field takes the old one's place, continuation line included, and is spelled as the
    // caller spelled it.
    EXPECT_EQ(HeaderFields::withValue(mail, "SUBJECT", "new"), "From: a@x\r\nSUBJECT: new\r\nTo: b@y\r\n\r\nSubject: body\r\n");
    // A field that is not there yet goes to the end of the block, before the empty line.
    EXPECT_EQ(HeaderFields::withValue(mail, "Cc", "c@z"),
              "From: a@x\r\nSubject: one\r\n two\r\nTo: b@y\r\nCc: c@z\r\n\r\nSubject: body\r\n");
    // An empty value removes the field, with its continuation line.
    EXPECT_EQ(HeaderFields::withValue(mail, "subject", ""), "From: a@x\r\nTo: b@y\r\n\r\nSubject: body\r\n");

    // A field without a value is there; its value is empty.
    const std::string bare = "X-Empty:\r\nX-Blank: \t\r\nTo: b@y \r\n\r\n";
    EXPECT_EQ(HeaderFields::value(bare, "x-empty"), "");
    EXPECT_EQ(HeaderFields::value(bare, "X-Blank"), "");
    EXPECT_EQ(HeaderFields::value(bare, "To"), "b@y");
}

// The document read of a message is that of its source as it is now, however often it is asked for.
TEST(MailStore, TheDocumentReadFollowsTheSource) {
    MailStore store;
    const std::string id = store.add("Content-Type: text/plain; charset=iso-8859-1\r\n\r\nfirst\r\n");
    // "none" stays when the callback is not run, which tells an unknown id from a document whose
    // charset is empty.
    const auto charsetOf = [&](std::string_view which) {
        std::string charset = "none";
        store.readDocument(which, [&](const MimeDocument& document) { charset = document.charset(); });
        return charset;
    };
    EXPECT_EQ(charsetOf(id), "iso-8859-1");
    EXPECT_EQ(charsetOf(id), "iso-8859-1");
    EXPECT_TRUE(store.setSource(id, "Content-Type: text/plain; charset=utf-8\r\n\r\nsecond\r\n"));
    EXPECT_EQ(charsetOf(id), "utf-8");
    store.readDocument(id, [](const MimeDocument& document) { EXPECT_EQ(document.text().bytes, "second\r\n"); });
    EXPECT_EQ(store.takeSource(id), "Content-Type: text/plain; charset=utf-8\r\n\r\nsecond\r\n");
    // Taking the source leaves the id known with an empty mail, so the callback still runs and
    // finds no charset.
    EXPECT_EQ(charsetOf(id), "");
    store.remove(id);
    EXPECT_FALSE(store.readDocument(id, [](const MimeDocument&) { ADD_FAILURE() << "read of a removed mail"; }));
    EXPECT_EQ(charsetOf("nope"), "none");
}

}  // namespace
}  // namespace b2host
