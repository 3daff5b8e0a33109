// How much of the worker thread's stack "Decrypt And Verify (PGP/MIME Only)" uses, through the
// real host and plug-in: a signed and encrypted mail read as it is, forwarded 32 times (as deep
// as the reading side follows embedded mails), and forwarded 32 times with an entity nested as
// deep as the mail model splits parts. The counter stack_KiB is the span from the top of the
// worker's stack down to the lowest page that was ever touched; the worker runs on the
// platform's default thread stack (8 MiB here, 1 MiB on Windows).
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "KeyWeb.h"
#include "PgpMimeLayout.h"
#include "Reader.h"
#include "mail/BkMail.h"
#include "pgpsdk/DialogProvider.h"
#include "pgpsdk/SdkSettings.h"
#include "reading/EmbeddedMails.h"

namespace {

using namespace reading::test;

// Answers the passphrase dialog, which runs on the worker thread in the deepest part of the job,
// and keeps an address of that thread's stack.
class StackProbe final : public pgpsdk::DialogProvider {
public:
    std::optional<std::vector<std::size_t>> chooseRecipients(const pgpsdk::RecipientRequest&,
                                                             pgpsdk::DialogCheckbox*) override {
        return std::nullopt;
    }
    std::optional<std::size_t> chooseSigningKey(const std::vector<pgpsdk::KeyCandidate>&,
                                                pgpsdk::DialogCheckbox*) override {
        return std::nullopt;
    }
    std::optional<pgpsdk::Passphrase> askPassphrase(const pgpsdk::PassphraseRequest&) override {
        volatile char onTheStack = 0;
        m_address = reinterpret_cast<std::uintptr_t>(&onTheStack);
        return pgpsdk::Passphrase(kAlicePassphrase);
    }
    std::uintptr_t address() const { return m_address; }

private:
    std::atomic<std::uintptr_t> m_address = 0;
};

// The span from the end of the stack mapping that holds address down to its lowest resident page.
std::size_t StackInUse(std::uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        range >> std::hex >> start >> dash >> end;
        if (address < start || address >= end) continue;
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident((end - start) / page);
        if (::mincore(reinterpret_cast<void*>(start), end - start, resident.data()) != 0) {
            throw std::runtime_error("mincore failed");
        }
        for (std::size_t i = 0; i < resident.size(); ++i) {
            if (resident[i] & 1) return end - (start + i * page);
        }
    }
    throw std::runtime_error("no stack mapping holds the address");
}

std::string Forwarded(std::string mail, unsigned times) {
    for (unsigned level = 0; level < times; ++level) mail = MailOf(ForwardedEntity(mail), "forwarded");
    return mail;
}

// multipart/mixed parts inside each other, as deep as the mail model splits them, the entity at
// the bottom.
std::string Nested(const std::string& entity) {
    std::string nested = entity;
    for (unsigned level = 1; level < BkMail::kMaxNesting; ++level) {
        const std::string boundary = "n" + std::to_string(level);
        nested = "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n" + nested +
                 "\r\n--" + boundary + "--\r\n";
    }
    return nested;
}

void Read(benchmark::State& state, unsigned forwards, bool nested) {
    const KeyWeb& web = KeyWeb::shared();
    const std::string entity = TextEntity("At the bottom.\r\n");
    const std::string signedEntity = SignedEntity(entity, web.detachedSignature(Person::Bob, entity));
    const std::string mail =
        Forwarded(MailOf(EncryptedEntity(web.encrypted(nested ? Nested(signedEntity) : signedEntity))), forwards);
    Reader reader(web.ring());
    const auto probe = std::make_shared<StackProbe>();
    pgpsdk::setDialogProvider(probe);
    for (auto _ : state) {
        const auto result = reader.decryptMime(mail);
        if (!result || result->find("Good signature from user Bob") == std::string::npos) {
            state.SkipWithError("the mail was not decrypted and verified");
            return;
        }
    }
    state.counters["stack_KiB"] = static_cast<double>(StackInUse(probe->address())) / 1024;
}

}  // namespace

BENCHMARK_CAPTURE(Read, as_it_is, 0, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, forwarded_32_times, kEmbeddedMailLevels, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, forwarded_32_times_nested_1000, kEmbeddedMailLevels, true)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
