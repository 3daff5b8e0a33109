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
// The passphrase must unlock the chosen key; the dialog asks again, up to three times.
PGPOptionListRef PGPOUIVerifyPassphrase(PGPContextRef context, PGPBoolean verify);
PGPOptionListRef PGPOUIDialogOptions(PGPContextRef context, PGPOptionListRef firstOption, ...);
// After the dialog *valuePtr is 1 when the box was ticked, else 0.
PGPOptionListRef PGPOUICheckbox(PGPContextRef context, PGPUInt32 itemID, const char* title,
                                const char* description, PGPUInt32 initialValue, PGPUInt32* valuePtr);

// On success *recipientKeys holds the chosen keys (the caller frees it).
PGPError PGPRecipientDialog(PGPContextRef context, PGPKeySetRef allKeys, PGPBoolean alwaysDisplayDialog,
                            PGPKeySetRef* recipientKeys, PGPOptionListRef firstOption, ...);
// On success *signingKey is the chosen key; it lives as long as allKeys.
PGPError PGPSigningPassphraseDialog(PGPContextRef context, PGPKeySetRef allKeys, PGPKeyRef* signingKey,
                                    PGPOptionListRef firstOption, ...);
PGPError PGPDecryptionPassphraseDialog(PGPContextRef context, PGPKeySetRef recipientKeys, PGPUInt32 keyIDCount,
                                       const PGPKeyID keyIDList[], PGPKeyRef* decryptionKey,
                                       PGPOptionListRef firstOption, ...);
PGPError PGPConventionalDecryptionPassphraseDialog(PGPContextRef context, PGPOptionListRef firstOption, ...);

#ifdef __cplusplus
}
#endif
