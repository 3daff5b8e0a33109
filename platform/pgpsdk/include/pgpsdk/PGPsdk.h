// The PGP SDK as the plug-in calls it: library life, contexts, key rings, filters, key sets,
// option lists, encode and decode with events, key properties and time conversion.
// C linkage; 0 (kPGPError_NoErr) is success, any other value stops the operation.
// Whoever obtains an SDK object (context, key set, filter, option list, output buffer,
// passphrase) frees it. Variadic option arguments always end with PGPOLastOption(context).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t PGPError;
typedef int32_t PGPInt32;
typedef uint32_t PGPUInt32;
typedef uint8_t PGPBoolean;
typedef size_t PGPSize;
typedef uint32_t PGPTime;          // seconds since 1970-01-01 00:00 UTC
typedef void* PGPUserValue;

typedef struct PGPContext* PGPContextRef;
typedef struct PGPKeySet* PGPKeySetRef;
typedef struct PGPKey* PGPKeyRef;
typedef struct PGPFilter* PGPFilterRef;
typedef struct PGPOptionList* PGPOptionListRef;
typedef struct PGPJob* PGPJobRef;

enum {
    kPGPError_NoErr = 0,
    kPGPError_BadParams = -11999,
    kPGPError_OutOfMemory = -11998,
    kPGPError_UserAbort = -11987,
    kPGPError_ItemNotFound = -11991,
    kPGPError_FeatureNotAvailable = -11980,
    kPGPError_BadPassphrase = -11969,
    kPGPError_KeyUnusableForEncryption = -11968,
    kPGPError_KeyUnusableForSignature = -11967,
    kPGPError_MissingKeySet = -11966,
    kPGPError_NoDecryptionKeyFound = -11965,
    kPGPError_CorruptData = -11960,
    kPGPError_NoIntegrityProtection = -11959,
    kPGPError_FileOpFailed = -11950,
    kPGPError_SecretKeysUnreadable = -11949,
    kPGPError_KeyRevoked = -11948,
    kPGPError_KeyExpired = -11947,
    kPGPError_KeyInvalid = -11946,          // no valid user ID for the address it was chosen for
    kPGPError_EmptyInput = -11945,
    kPGPError_HiddenRecipient = -11944,     // encrypted to a key ID left out: cannot be decrypted here
    kPGPError_OutputTooLarge = -11943,      // the output would pass its limit
    kPGPError_UnknownError = -11900
};

// Life and contexts.
#define kPGPsdkAPIVersion 0x03002010u
PGPError PGPsdkInit(void);
PGPError PGPsdkCleanup(void);
PGPError PGPNewContext(PGPUInt32 apiVersion, PGPContextRef* outContext);
PGPError PGPFreeContext(PGPContextRef context);

// Key rings, filters, key sets.
enum { kPGPOpenKeyRingFlags_Mutable = 2 };
typedef PGPUInt32 PGPOpenKeyRingFlags;
enum { kPGPMatchEqual = 1 };
typedef PGPUInt32 PGPMatchCriterion;

PGPError PGPOpenDefaultKeyRings(PGPContextRef context, PGPOpenKeyRingFlags flags, PGPKeySetRef* outKeySet);
PGPError PGPNewUserIDEmailFilter(PGPContextRef context, const char* email, PGPMatchCriterion match,
                                 PGPFilterRef* outFilter);
// Takes over both filters: they are freed whatever the result.
PGPError PGPUnionFilters(PGPFilterRef filter1, PGPFilterRef filter2, PGPFilterRef* outFilter);
PGPError PGPFilterKeySet(PGPKeySetRef origSet, PGPFilterRef filter, PGPKeySetRef* outSet);
PGPError PGPCountKeys(PGPKeySetRef keys, PGPUInt32* numKeys);
PGPError PGPFreeFilter(PGPFilterRef filter);
PGPError PGPFreeKeySet(PGPKeySetRef keys);

// Option lists. Each PGPO... call makes a list of one option (or of the options it holds),
// which the call it is passed to consumes. A list built with PGPBuildOptionList is its caller's:
// calls that take it leave it as it was, and the caller frees it with PGPFreeOptionList.
PGPOptionListRef PGPOLastOption(PGPContextRef context);
// The buffer is read in place, not copied: it stays as it is until the call that takes the list
// (or the last call that takes a built list holding it) returns.
PGPOptionListRef PGPOInputBuffer(PGPContextRef context, const void* buffer, PGPSize bufferSize);
// An encode or decode whose output would pass maximumBufferSize fails with
// kPGPError_OutputTooLarge and no output. A decode stops as its output reaches that size or the
// layer's own ceiling for decoded output (SdkSettings.h), whichever is lower.
PGPOptionListRef PGPOAllocatedOutputBuffer(PGPContextRef context, void** buffer, PGPSize maximumBufferSize,
                                           PGPSize* actualBufferSize);
PGPOptionListRef PGPOVersionString(PGPContextRef context, const char* version);
PGPOptionListRef PGPOArmorOutput(PGPContextRef context, PGPBoolean armor);
PGPOptionListRef PGPOEncryptToKeySet(PGPContextRef context, PGPKeySetRef keys);
PGPOptionListRef PGPOSignWithKey(PGPContextRef context, PGPKeyRef key, PGPOptionListRef firstOption, ...);
PGPOptionListRef PGPOPassphrase(PGPContextRef context, const char* passphrase);
PGPOptionListRef PGPOPassphraseBuffer(PGPContextRef context, const void* passphrase, PGPSize passphraseLength);
PGPOptionListRef PGPODetachedSig(PGPContextRef context, PGPOptionListRef firstOption, ...);
PGPOptionListRef PGPOClearSign(PGPContextRef context, PGPBoolean clearSign);
PGPOptionListRef PGPOKeySetRef(PGPContextRef context, PGPKeySetRef keys);
PGPOptionListRef PGPODiscardOutput(PGPContextRef context, PGPBoolean discard);

PGPError PGPBuildOptionList(PGPContextRef context, PGPOptionListRef* outList, PGPOptionListRef firstOption, ...);
PGPError PGPAppendOptionList(PGPOptionListRef list, PGPOptionListRef firstOption, ...);
PGPError PGPFreeOptionList(PGPOptionListRef list);

// Events of a running decode.
typedef PGPInt32 PGPEventType;
enum { kPGPEvent_PassphraseEvent = 6, kPGPEvent_SignatureEvent = 12 };

typedef struct PGPKeyID {
    uint8_t opaque[34];
} PGPKeyID;

typedef struct PGPEventPassphraseData {
    PGPBoolean fConventional;       // the message is encrypted with a passphrase only
    PGPKeySetRef keyset;            // every secret key here that can decrypt it; the passphrase
                                    // given is tried on each
} PGPEventPassphraseData;

typedef struct PGPEventSignatureData {
    PGPKeyID signingKeyID;
    PGPKeyRef signingKey;           // null when the key is not on the key rings
    PGPBoolean checked;
    PGPBoolean verified;
    PGPBoolean keyRevoked;
    PGPBoolean keyDisabled;
    PGPBoolean keyExpired;
    PGPBoolean keyMeetsValidityThreshold;
    PGPInt32 keyValidity;           // kPGPValidity_... of the user ID the key is known by
    PGPTime creationTime;
} PGPEventSignatureData;

typedef union PGPEventData {
    PGPEventPassphraseData passphraseData;
    PGPEventSignatureData signatureData;
} PGPEventData;

typedef struct PGPEvent {
    PGPJobRef job;
    PGPEventType type;
    PGPEventData data;
} PGPEvent;

typedef PGPError (*PGPEventHandlerProcPtr)(PGPContextRef context, PGPEvent* event, PGPUserValue userValue);
PGPOptionListRef PGPOEventHandler(PGPContextRef context, PGPEventHandlerProcPtr handler, PGPUserValue userValue);
PGPError PGPAddJobOptions(PGPJobRef job, PGPOptionListRef firstOption, ...);

// Encode and decode.
PGPError PGPEncode(PGPContextRef context, PGPOptionListRef firstOption, ...);
PGPError PGPDecode(PGPContextRef context, PGPOptionListRef firstOption, ...);
// Frees (and wipes) an output buffer or a passphrase that the SDK allocated.
PGPError PGPFreeData(void* data);

// Keys.
enum { kPGPHashAlgorithm_MD5 = 1, kPGPHashAlgorithm_SHA = 2, kPGPHashAlgorithm_RIPEMD160 = 3,
       kPGPHashAlgorithm_SHA256 = 8, kPGPHashAlgorithm_SHA384 = 9, kPGPHashAlgorithm_SHA512 = 10,
       kPGPHashAlgorithm_SHA224 = 11 };
typedef PGPInt32 PGPHashAlgorithm;
PGPError PGPGetHashAlgUsed(PGPKeyRef key, PGPHashAlgorithm* hashAlg);

enum { kPGPValidity_Unknown = 0, kPGPValidity_Invalid = 1, kPGPValidity_Marginal = 2, kPGPValidity_Complete = 3 };
typedef PGPInt32 PGPValidity;

// 61: one of the user's own keys (owner trust ultimate). 73: the key or one of its subkeys is made
// for signing (algorithm and key flags); the secret key need not be here.
enum { kPGPKeyPropIsAxiomatic = 61, kPGPKeyPropCanSign = 73 };
typedef PGPInt32 PGPKeyPropName;
PGPError PGPGetKeyBoolean(PGPKeyRef key, PGPKeyPropName propName, PGPBoolean* prop);
// The user ID the key is known by: its most valid one, the primary one among equals (the
// validity of a signature event is that user ID's). bufferSize 0 and no buffer: *fullSize
// receives the size the name needs (without terminator).
PGPError PGPGetPrimaryUserIDNameBuffer(PGPKeyRef key, PGPSize bufferSize, char* buffer, PGPSize* fullSize);

enum { kPGPKeyIDString_Abbreviated = 1, kPGPKeyIDString_Full = 2 };
typedef PGPInt32 PGPKeyIDStringType;
// Writes at most 128 bytes with the terminator.
PGPError PGPGetKeyIDString(const PGPKeyID* keyID, PGPKeyIDStringType type, char outString[128]);

time_t PGPGetStdTimeFromPGPTime(PGPTime theTime);

#ifdef __cplusplus
}
#endif
