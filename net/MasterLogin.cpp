/*
 * Implements the master log-in's password proof on OpenSSL. PasswordKeys stretches a password with
 * PBKDF2-HMAC-SHA256 and splits the result into a client key and a server key with labelled HMACs.
 * Signature is an HMAC over the nonce followed by the fixed-width name field. The master builds a
 * verifier once with MakeMasterVerifier, then for each challenge checks a proof with
 * CheckLoginProof and answers with ComputeServerProof. The client calls ComputeLoginProof with the
 * salt, count and nonce it received, and checks the reply with IsServerProofRight.
 */
#include "net/MasterLogin.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstring>

namespace
{
    // The labels are hashed without their terminating zero, because HmacOfLabel takes their length
    // from strlen.
    const char kClientKeyLabel[] = "Client Key";
    const char kServerKeyLabel[] = "Server Key";

    // Both bounds are inclusive: 1000 and 1000000 pass, and 999 fails. PasswordKeys applies this
    // test before PBKDF2 starts, so a count above the maximum never begins the stretching.
    bool IsAcceptedCount(uint32_t iterations)
    {
        return iterations >= kMinLoginIterations && iterations <= kMaxLoginIterations;
    }

    // The key is always kLoginKeyBytes long. The call fails unless HMAC-SHA256 wrote exactly 32
    // bytes, so out must hold 32 bytes.
    bool Hmac(const uint8_t* key, const uint8_t* data, size_t length, uint8_t* out)
    {
        unsigned int written = 0;
        return HMAC(EVP_sha256(), key, kLoginKeyBytes, data, length, out, &written) != nullptr &&
               written == static_cast<unsigned int>(kLoginKeyBytes);
    }

    bool HmacOfLabel(const uint8_t* key, const char* label, uint8_t* out)
    {
        return Hmac(key, reinterpret_cast<const uint8_t*>(label), strlen(label), out);
    }

    // The client and server keys of a password under a salt.
    bool PasswordKeys(const char* password, const uint8_t* salt, uint32_t iterations, uint8_t* clientKey,
                      uint8_t* serverKey)
    {
        // A null password or an out-of-range count fails before any work, leaving both outputs
        // untouched.
        if (password == nullptr || !IsAcceptedCount(iterations))
            return false;
        uint8_t salted[kLoginKeyBytes];
        // The && chain stops at the first failure, so on false clientKey may already be written
        // while serverKey is not. The password ends at its first zero byte, since its length comes
        // from strlen.
        bool    made = PKCS5_PBKDF2_HMAC(password, static_cast<int>(strlen(password)), salt, kLoginSaltBytes,
                                         static_cast<int>(iterations), EVP_sha256(), kLoginKeyBytes, salted) == 1 &&
                    HmacOfLabel(salted, kClientKeyLabel, clientKey) && HmacOfLabel(salted, kServerKeyLabel, serverKey);
        // The stretched key is cleared whether or not the chain succeeded.
        WipeLoginSecret(salted, sizeof(salted));
        return made;
    }

    // Both signatures sign the nonce and the name field under their key.
    bool Signature(const uint8_t* key, const uint8_t* nonce, const char* nameField, uint8_t* signature)
    {
        // The message is always 64 bytes: the 32-byte nonce, then exactly 32 bytes of the name
        // field. nameField must therefore point at a full 32-byte buffer, not just a terminated
        // string.
        uint8_t message[kLoginNonceBytes + kLoginNameBytes];
        memcpy(message, nonce, kLoginNonceBytes);
        memcpy(message + kLoginNonceBytes, nameField, kLoginNameBytes);
        return Hmac(key, message, sizeof(message), signature);
    }
}

bool FillLoginRandom(uint8_t* bytes, size_t count)
{
    // RAND_bytes takes an int count, and only a result of 1 counts as success.
    return RAND_bytes(bytes, static_cast<int>(count)) == 1;
}

void WipeLoginSecret(void* bytes, size_t count)
{
    OPENSSL_cleanse(bytes, count);
}

bool DeriveVerifierKeys(const char* password, const uint8_t* salt, uint32_t iterations, uint8_t* storedKey,
                        uint8_t* serverKey)
{
    uint8_t clientKey[kLoginKeyBytes];
    // The master keeps SHA-256 of the client key, not the key itself. The client key is cleared
    // here, so only its hash and the server key leave the function.
    bool    made = PasswordKeys(password, salt, iterations, clientKey, serverKey) &&
                SHA256(clientKey, kLoginKeyBytes, storedKey);
    WipeLoginSecret(clientKey, sizeof(clientKey));
    return made;
}

bool MakeMasterVerifier(const char* password, uint32_t iterations, MasterVerifier* out)
{
    // The verifier is built in a local and copied to *out only after both the salt and the keys
    // succeed, so *out is unchanged on failure.
    MasterVerifier made = {};
    made.iterations = iterations;
    if (!FillLoginRandom(made.salt, sizeof(made.salt)) ||
        !DeriveVerifierKeys(password, made.salt, iterations, made.storedKey, made.serverKey))
        return false;
    *out = made;
    return true;
}

bool ComputeLoginProof(const char* password, const uint8_t* salt, uint32_t iterations, const uint8_t* nonce,
                       const char* nameField, uint8_t* proof, uint8_t* expectedServerProof)
{
    uint8_t clientKey[kLoginKeyBytes];
    uint8_t serverKey[kLoginKeyBytes];
    uint8_t storedKey[kLoginKeyBytes];
    uint8_t signature[kLoginKeyBytes];
    // The client repeats the master's derivation. It hashes its own client key to get the stored
    // key and signs with that. It also signs with its server key, so it knows in advance the
    // server proof an honest master will send.
    bool    made = PasswordKeys(password, salt, iterations, clientKey, serverKey) &&
                SHA256(clientKey, kLoginKeyBytes, storedKey) && Signature(storedKey, nonce, nameField, signature) &&
                Signature(serverKey, nonce, nameField, expectedServerProof);
    // The proof is written only when the whole chain succeeded; on false it keeps its old bytes.
    // Each byte is client key XOR signature, which CheckLoginProof undoes.
    for (int i = 0; made && i < kLoginKeyBytes; ++i)
        proof[i] = clientKey[i] ^ signature[i];
    WipeLoginSecret(clientKey, sizeof(clientKey));
    WipeLoginSecret(serverKey, sizeof(serverKey));
    return made;
}

bool ComputeServerProof(const MasterVerifier& verifier, const uint8_t* nonce, const char* nameField,
                        uint8_t* serverProof)
{
    // This signs the same message with the same key as the client's expected server proof, so for
    // an equal nonce and name field the 32 bytes match exactly.
    return Signature(verifier.serverKey, nonce, nameField, serverProof);
}

bool IsServerProofRight(const uint8_t* expected, const uint8_t* received)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ, and it compares exactly 32
    // bytes.
    return CRYPTO_memcmp(expected, received, kLoginKeyBytes) == 0;
}

bool CheckLoginProof(const MasterVerifier& verifier, const uint8_t* nonce, const char* nameField, const uint8_t* proof)
{
    uint8_t signature[kLoginKeyBytes];
    // XOR with the signature under the stored key gives back the right client key only for a proof
    // made from the right password, nonce and name field. The hash of that key must then equal the
    // stored key.
    if (!Signature(verifier.storedKey, nonce, nameField, signature))
        return false;
    uint8_t clientKey[kLoginKeyBytes];
    for (int i = 0; i < kLoginKeyBytes; ++i)
        clientKey[i] = proof[i] ^ signature[i];
    uint8_t hashed[kLoginKeyBytes];
    bool    hashedOk = SHA256(clientKey, kLoginKeyBytes, hashed) != nullptr;
    WipeLoginSecret(clientKey, sizeof(clientKey));
    return hashedOk && CRYPTO_memcmp(hashed, verifier.storedKey, kLoginKeyBytes) == 0;
}

bool DeriveDecoySalt(const uint8_t* secret, const char* nameField, uint8_t* salt)
{
    uint8_t full[kLoginKeyBytes];
    // The HMAC under the secret over the 32-byte name field repeats for the same name as long as
    // the secret is unchanged. The first 16 of its 32 bytes become the salt.
    if (!Hmac(secret, reinterpret_cast<const uint8_t*>(nameField), kLoginNameBytes, full))
        return false;
    memcpy(salt, full, kLoginSaltBytes);
    return true;
}
