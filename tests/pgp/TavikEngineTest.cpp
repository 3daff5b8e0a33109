// The engine's outgoing operations in-process, over the fake host, the real SDK layer with the
// test keys, and scripted dialogs: addresses and keys, the dialogs each job shows, the PGP/MIME
// choice from job to job, and failures that leave the mail as it was. What GnuPG makes of the
// results is tested through the real host (tests/outgoing).
#include <gtest/gtest.h>

#include <memory>

#include "FakeHost.h"
#include "TestKeys.h"
#include "frame/BkApi.h"
#include "mail/PgpMail.h"
#include "pgp/AddressList.h"
#include "pgp/SdkHandle.h"
#include "pgp/Tavik.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/ScriptedDialogs.h"
#include "pgpsdk/SdkSettings.h"

namespace {

using testsupport::KeyKind;
using testsupport::TestKeys;

const char kDraft[] =
    "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: hello\r\nMIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\nHello Bob\r\n";
const char kText[] = "Hello Bob\r\n";

std::vector<std::string> addressesOf(const AddressList& list) {
    return {list.begin(), list.end()};
}

class TavikEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PGPsdkInit(), kPGPError_NoErr); }
    static void TearDownTestSuite() { PGPsdkCleanup(); }

    void SetUp() override {
        fakehost::Install();
        pgpsdk::setKeyRingFolder(keys().keyRing());
        pgpsdk::setDialogProvider(m_dialogs);
        ASSERT_EQ(PGPNewContext(kPGPsdkAPIVersion, &m_context), kPGPError_NoErr);
        // Read as a job reads the composer's mail: from a source it keeps.
        m_mail.ReadSource(kDraft);
        m_mail.SetText(kText);
    }
    void TearDown() override {
        PGPFreeContext(m_context);
        pgpsdk::setDialogProvider(nullptr);
        BkApi::ReleaseInstance();
    }

    static const TestKeys& keys() { return TestKeys::of(KeyKind::Curve25519); }

    // Runs a job of the engine on the test's mail.
    bool run(Tavik& engine, bool (Tavik::*job)(HWND, PGPContextRef)) {
        engine.SetMail(&m_mail);
        return (engine.*job)(nullptr, m_context);
    }
    void expectMailUnchanged() {
        EXPECT_EQ(m_mail.ToString(), kDraft);
        EXPECT_EQ(m_mail.Text(), kText);
    }
    pgpsdk::ScriptedDialogs& dialogs() { return *m_dialogs; }

    PGPContextRef m_context = nullptr;
    std::shared_ptr<pgpsdk::ScriptedDialogs> m_dialogs = std::make_shared<pgpsdk::ScriptedDialogs>();
    PgpMail m_mail;
};

TEST_F(TavikEngine, AddressesComeFromTheHostsSerializationWhichIsFreed) {
    Tavik engine(nullptr);
    AddressList list;
    engine.CollectAddresses(list, "Bob <bob@example.org>, Nobody <>; (c) carol@example.org");
    engine.CollectAddresses(list, "");
    engine.CollectAddresses(list, "dave@example.org (Dave)");
    EXPECT_EQ(addressesOf(list),
              (std::vector<std::string>{"bob@example.org", "carol@example.org", "dave@example.org"}));
    EXPECT_EQ(fakehost::Host().serializedRecipients,
              (std::vector<std::string>{"Bob <bob@example.org>, Nobody <>; (c) carol@example.org", "",
                                        "dave@example.org (Dave)"}));
    EXPECT_EQ(fakehost::Host().allocations, 0);
}

TEST_F(TavikEngine, FindKeysJoinsTheAddressesOfTheList) {
    Tavik engine(nullptr);
    const struct {
        std::vector<std::string> addresses;
        PGPUInt32 keys;
    } cases[] = {
        {{"bob@example.org"}, 1},
        {{"bob@example.org", "nobody@example.org", "Carol@Example.ORG"}, 2},
        {{"nobody@example.org"}, 0},
        {{"bob@example.org", "bob@example.org"}, 1},
    };
    for (const auto& c : cases) {
        AddressList list;
        for (const auto& address : c.addresses) list.Append(address);
        KeySetHandle found;
        ASSERT_TRUE(engine.FindKeys(list, m_context, found.Out()));
        PGPUInt32 count = 99;
        EXPECT_EQ(PGPCountKeys(found.Get(), &count), kPGPError_NoErr);
        EXPECT_EQ(count, c.keys) << c.addresses.size();
    }
    KeySetHandle none;
    EXPECT_FALSE(engine.FindKeys(AddressList(), m_context, none.Out()));
}

// Each dialog starts with the box as the last job that got past its dialogs left it.
TEST_F(TavikEngine, ThePgpMimeChoiceCarriesFromJobToJob) {
    Tavik engine(nullptr);
    EXPECT_TRUE(engine.IsPgpMime());
    dialogs().answerRecipients({0}, false);
    ASSERT_TRUE(run(engine, &Tavik::Encrypt));
    EXPECT_FALSE(engine.IsPgpMime());
    EXPECT_EQ(m_mail.ToString(), kDraft) << "the inline form changes only the text";
    EXPECT_TRUE(m_mail.Text().starts_with("-----BEGIN PGP MESSAGE-----")) << m_mail.Text();

    dialogs().cancelRecipients();
    EXPECT_FALSE(run(engine, &Tavik::Encrypt));
    EXPECT_FALSE(engine.IsPgpMime()) << "a cancelled job leaves the choice";

    dialogs().answerSigningKey(0, true);
    dialogs().answerPassphrase(keys().person("alice").passphrase);
    m_mail.SetText(kText);
    ASSERT_TRUE(run(engine, &Tavik::Sign));
    EXPECT_TRUE(engine.IsPgpMime());

    const auto asked = dialogs().asked();
    ASSERT_EQ(asked.size(), 4u);
    ASSERT_TRUE(asked[0].checkbox && asked[1].checkbox && asked[2].checkbox);
    EXPECT_TRUE(asked[0].checkbox->ticked);
    EXPECT_FALSE(asked[1].checkbox->ticked);
    EXPECT_FALSE(asked[2].checkbox->ticked);
    EXPECT_EQ(asked[0].checkbox->title, "PGP/MIME_RFC2015");
    EXPECT_EQ(asked[0].checkbox->description, "");
    EXPECT_EQ(asked[2].kind, pgpsdk::DialogKind::SigningKey);
    EXPECT_EQ(asked[2].checkbox->title, "PGP/MIME_RFC2015");
}

TEST_F(TavikEngine, SignAndEncryptTakesTheChoiceOfItsRecipientDialogOnceTheSigningKeyIsChosen) {
    Tavik engine(nullptr);
    dialogs().answerRecipients({0}, false);
    dialogs().cancelSigningKey();
    EXPECT_FALSE(run(engine, &Tavik::SignAndEncrypt));
    EXPECT_TRUE(engine.IsPgpMime());
    expectMailUnchanged();

    dialogs().answerRecipients({0}, false);
    dialogs().answerSigningKey(0);
    dialogs().answerPassphrase(keys().person("alice").passphrase);
    ASSERT_TRUE(run(engine, &Tavik::SignAndEncrypt));
    EXPECT_FALSE(engine.IsPgpMime());
    const auto asked = dialogs().asked();
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[3].kind, pgpsdk::DialogKind::SigningKey);
    EXPECT_FALSE(asked[3].checkbox) << "the signing dialog of SignAndEncrypt has no box";
    ASSERT_EQ(asked[3].candidates.size(), 1u);
    EXPECT_EQ(asked[3].candidates[0].userId, "Alice <alice@example.org>");
}

// The signer's key set is offered whole; a wrong passphrase is asked again, three times in all.
TEST_F(TavikEngine, AWrongPassphraseThreeTimesFailsTheSigning) {
    for (auto job : {&Tavik::Sign, &Tavik::SignAndEncrypt}) {
        Tavik engine(nullptr);
        m_dialogs = std::make_shared<pgpsdk::ScriptedDialogs>();
        pgpsdk::setDialogProvider(m_dialogs);
        dialogs().answerRecipients({0});
        dialogs().answerSigningKey(0);
        for (int i = 0; i < 3; ++i) dialogs().answerPassphrase("wrong");
        EXPECT_FALSE(run(engine, job));
        expectMailUnchanged();
        int passphraseDialogs = 0;
        for (const auto& dialog : dialogs().asked()) passphraseDialogs += dialog.kind == pgpsdk::DialogKind::Passphrase;
        EXPECT_EQ(passphraseDialogs, 3);
    }
}

// No key for the recipients: the dialog is still shown, with nothing to choose, and an empty
// choice fails the job with the mail as it was. Encrypt counts the choice before it takes the
// PGP/MIME choice; SignAndEncrypt goes on to its signing dialog and the encode refuses to encrypt
// to nobody.
TEST_F(TavikEngine, AnEmptyRecipientChoiceFailsTheJob) {
    const struct {
        bool (Tavik::*job)(HWND, PGPContextRef);
        bool signingDialogShown;
    } jobs[] = {{&Tavik::Encrypt, false}, {&Tavik::SignAndEncrypt, true}};
    for (const auto& row : jobs) {
        for (const char* to : {"nobody@example.org", "bob@example.org"}) {
            SCOPED_TRACE(to);
            Tavik engine(nullptr);
            m_dialogs = std::make_shared<pgpsdk::ScriptedDialogs>();
            pgpsdk::setDialogProvider(m_dialogs);
            m_mail.SetHeader("To", to);
            const std::string before = m_mail.ToString();
            dialogs().answerRecipients({}, false);
            dialogs().answerSigningKey(0);
            dialogs().answerPassphrase(keys().person("alice").passphrase);
            EXPECT_FALSE(run(engine, row.job));
            EXPECT_EQ(m_mail.ToString(), before);
            EXPECT_EQ(m_mail.Text(), kText);
            // The box was unticked: the choice is taken once every dialog of the job was accepted.
            EXPECT_EQ(engine.IsPgpMime(), !row.signingDialogShown);
            const auto asked = dialogs().asked();
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked[0].candidates.size(), std::string(to) == "bob@example.org" ? 1u : 0u);
            bool signingDialog = false;
            for (const auto& dialog : asked) signingDialog |= dialog.kind == pgpsdk::DialogKind::SigningKey;
            EXPECT_EQ(signingDialog, row.signingDialogShown);
        }
    }
}

// The entity is read where the mail's source holds it, the end of its header block lent to the
// two MIME fields while the encode runs. With those fields first in the draft, the bytes they are
// written over belong to other fields: a failing encode leaves the mail as it was, and a done one
// keeps those fields as they were, and a signed one the entity as it was signed.
TEST_F(TavikEngine, AnEntityReadInPlaceLeavesTheOtherFieldsAsTheyWere) {
    const std::string draft =
        "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n"
        "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: hello\r\nMIME-Version: 1.0\r\n"
        "\r\nHello Bob\r\n";
    PgpMail mail;
    mail.ReadSource(draft);
    Tavik engine(nullptr);
    engine.SetMail(&mail);
    dialogs().answerRecipients({}, true);
    dialogs().answerSigningKey(0);
    dialogs().answerPassphrase(keys().person("alice").passphrase);
    EXPECT_FALSE(engine.SignAndEncrypt(nullptr, m_context)) << "the encode refuses to encrypt to nobody";
    EXPECT_EQ(mail.ToString(), draft);

    const struct {
        bool (Tavik::*job)(HWND, PGPContextRef);
        const char* subtype;
    } jobs[] = {{&Tavik::Encrypt, "encrypted"}, {&Tavik::SignAndEncrypt, "encrypted"}, {&Tavik::Sign, "signed"}};
    for (const auto& row : jobs) {
        SCOPED_TRACE(row.subtype);
        PgpMail done;
        done.ReadSource(draft);
        engine.SetMail(&done);
        m_dialogs = std::make_shared<pgpsdk::ScriptedDialogs>();
        pgpsdk::setDialogProvider(m_dialogs);
        dialogs().answerRecipients({0}, true);
        dialogs().answerSigningKey(0, true);
        dialogs().answerPassphrase(keys().person("alice").passphrase);
        ASSERT_TRUE((engine.*row.job)(nullptr, m_context));
        EXPECT_TRUE(done.IsContentType("multipart", row.subtype));
        EXPECT_EQ(done.GetHeader("From"), "Alice <alice@example.org>");
        EXPECT_EQ(done.GetHeader("To"), "Bob <bob@example.org>");
        EXPECT_EQ(done.GetHeader("Subject"), "hello");
        EXPECT_EQ(done.GetHeader("MIME-Version"), "1.0");
        if (row.job == &Tavik::Sign) {
            ASSERT_NE(done.FirstPart(), nullptr);
            EXPECT_EQ(done.FirstPart()->ToString(),
                      "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\nHello Bob\r\n")
                << "the signed entity as it was signed";
        }
    }
}

// A key whose hash has no micalg name: the PGP/MIME signature cannot be labelled, the inline
// one needs no label.
class WithoutMicAlg final : public Tavik {
public:
    WithoutMicAlg() : Tavik(nullptr) {}
    bool MicAlgName(PGPKeyRef, char*) override { return false; }
};

TEST_F(TavikEngine, AHashWithoutMicAlgNameFailsOnlyThePgpMimeSignature) {
    WithoutMicAlg engine;
    dialogs().answerSigningKey(0, true);
    dialogs().answerPassphrase(keys().person("alice").passphrase);
    EXPECT_FALSE(run(engine, &Tavik::Sign));
    expectMailUnchanged();

    dialogs().answerSigningKey(0, false);
    dialogs().answerPassphrase(keys().person("alice").passphrase);
    EXPECT_TRUE(run(engine, &Tavik::Sign));
    EXPECT_EQ(m_mail.ToString(), kDraft);
    EXPECT_TRUE(m_mail.Text().starts_with("-----BEGIN PGP SIGNED MESSAGE-----")) << m_mail.Text();
}

// Nothing to encrypt or sign: the job fails once its dialogs are done, the mail as it was.
TEST_F(TavikEngine, AnEmptyTextIsNotEncodedInline) {
    Tavik engine(nullptr);
    m_mail.SetText("");
    dialogs().answerSigningKey(0, false);
    dialogs().answerPassphrase(keys().person("alice").passphrase);
    EXPECT_FALSE(run(engine, &Tavik::Sign));
    EXPECT_EQ(m_mail.ToString(), kDraft);
    EXPECT_EQ(m_mail.Text(), "");
}

TEST_F(TavikEngine, AJobWithoutAMailFails) {
    Tavik engine(nullptr);
    for (auto job : {&Tavik::Encrypt, &Tavik::Sign, &Tavik::SignAndEncrypt})
        EXPECT_FALSE((engine.*job)(nullptr, m_context));
    EXPECT_TRUE(dialogs().asked().empty());
}

}  // namespace
