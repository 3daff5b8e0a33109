// The PGP SDK's dialogs as the plug-in calls them: choosing recipients, the signing key and its
// passphrase, and the passphrases of a decode. The host picks who answers them (a terminal, a
// batch of given answers, or a test script); see SdkSettings.h.
#pragma once

#include <windows.h>

#include "pgpsdk/PGPsdk.h"

#ifdef __cplusplus
extern "C" {
#endif

PGPError PGPsdkUILibInit(void);
PGPError PGPsdkUILibCleanup(void);

PGPOptionListRef PGPOUIParentWindowHandle(PGPContextRef context, HWND window);
// The dialog stores a passphrase that the caller frees with PGPFreeData.
PGPOptionListRef PGPOUIOutputPassphrase(PGPContextRef context, char** passphrase);
// The passphrase must unlock the chosen key (a decryption dialog: one of its keys); the dialog
// asks again, up to three times. The key it unlocks stays so for the encode or decode that
// follows, so that its passphrase is derived once.
PGPOptionListRef PGPOUIVerifyPassphrase(PGPContextRef context, PGPBoolean verify);
PGPOptionListRef PGPOUIDialogOptions(PGPContextRef context, PGPOptionListRef firstOption, ...);
// After the dialog *valuePtr is 1 when the box was ticked, else 0.
PGPOptionListRef PGPOUICheckbox(PGPContextRef context, PGPUInt32 itemID, const char* title,
                                const char* description, PGPUInt32 initialValue, PGPUInt32* valuePtr);

// On success *recipientKeys holds the chosen keys (the caller frees it). allKeys as an e-mail
// filter made it offers each key by the user ID with the address asked for, with that user ID's
// validity. A provider may refuse the choice (the batch one does for an address that has no key
// with a valid user ID: kPGPError_KeyInvalid, with a line that says why).
PGPError PGPRecipientDialog(PGPContextRef context, PGPKeySetRef allKeys, PGPBoolean alwaysDisplayDialog,
                            PGPKeySetRef* recipientKeys, PGPOptionListRef firstOption, ...);
// On success *signingKey is the chosen key; it lives as long as allKeys. When no key of allKeys
// has its secret key here but one's cannot be read, fails with kPGPError_SecretKeysUnreadable.
PGPError PGPSigningPassphraseDialog(PGPContextRef context, PGPKeySetRef allKeys, PGPKeyRef* signingKey,
                                    PGPOptionListRef firstOption, ...);
PGPError PGPDecryptionPassphraseDialog(PGPContextRef context, PGPKeySetRef recipientKeys, PGPUInt32 keyIDCount,
                                       const PGPKeyID keyIDList[], PGPKeyRef* decryptionKey,
                                       PGPOptionListRef firstOption, ...);
PGPError PGPConventionalDecryptionPassphraseDialog(PGPContextRef context, PGPOptionListRef firstOption, ...);

#ifdef __cplusplus
}
#endif
