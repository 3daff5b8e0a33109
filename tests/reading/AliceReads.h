// The fixture of the reading tests that read mail as Alice: a reader on her key ring folder of the
// shared key web, and the signed parts that the web's people make for her.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "KeyWeb.h"
#include "PgpMimeLayout.h"
#include "Reader.h"

namespace reading::test {

class AliceReads : public ::testing::Test {
protected:
    const KeyWeb& web = KeyWeb::shared();
    Reader reader{web.ring()};

    // The entity in multipart/signed with the signer's detached signature over it.
    std::string Signed(const std::string& entity, Person signer = Person::Bob) const {
        return SignedEntity(entity, web.detachedSignature(signer, entity));
    }
};

}  // namespace reading::test
