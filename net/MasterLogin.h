// net/MasterLogin.h
//
// The master server log-in's proof, shared by the game's master link and the
// master server program. The link is not encrypted, so no password travels
// on it and the master keeps none: it keeps, per account, a salted verifier
// (salt, iteration count, stored key) and checks a proof against a fresh
// challenge of its own.
//
//   salted key  = PBKDF2-HMAC-SHA256(password, salt, iterations), 32 bytes
//   client key  = HMAC-SHA256(salted key, "Client Key")
//   stored key  = SHA-256(client key)                  (the master keeps this)
//   server key  = HMAC-SHA256(salted key, "Server Key") (the master keeps this)
//   signature   = HMAC-SHA256(stored key, nonce | account name field)
//   proof       = client key XOR signature             (the client sends this)
//   server proof = HMAC-SHA256(server key, nonce | account name field)
//
// The master recomputes the signature, recovers the client key from the
// proof and compares its hash with the stored key in constant time. A proof
// answers one nonce only, and the stored key alone does not make a proof.
// The master then proves itself with the server proof, which only one who
// holds the account's server key can make: the client, which derives it from
// the password, accepts no log-in without it, so a false master learns
// nothing it could test passwords against without first holding the keys.
//
// The exchange (net/MasterClient.h gives the framing):
//   client  176  name, 32 zero bytes             asks for a challenge
//   master  177  result 2, salt, iterations, nonce
//   client  176  name, proof
//   master  177  result 1 (accepted, as before, then the 32-byte server
//                proof) or 0 (refused)
//
// Passwords given to these functions are never kept, logged or copied
// beyond the call. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

const int      kLoginSaltBytes      = 16;
const int      kLoginNonceBytes     = 32;
const int      kLoginKeyBytes       = 32;
const int      kLoginNameBytes      = 32;   // the account name field on the wire
const uint32_t kLoginIterations     = 20000;
const uint32_t kMinLoginIterations  = 1000;
const uint32_t kMaxLoginIterations  = 1000000;   // a challenge above it is refused
const uint8_t  kLoginAnswerRefused   = 0;
const uint8_t  kLoginAnswerAccepted  = 1;
const uint8_t  kLoginAnswerChallenge = 2;

struct MasterVerifier
{
    uint8_t  salt[kLoginSaltBytes];
    uint32_t iterations;
    uint8_t  storedKey[kLoginKeyBytes];
    uint8_t  serverKey[kLoginKeyBytes];
};

// Cryptographically random bytes; false when the system gives none.
bool FillLoginRandom(uint8_t* bytes, size_t count);

// A new verifier with a random salt; false (with nothing filled) when no
// randomness is available or the count is outside the accepted range.
bool MakeMasterVerifier(const char* password, uint32_t iterations, MasterVerifier* out);

// The stored and server keys of a password under a salt (what
// MakeMasterVerifier keeps).
bool DeriveVerifierKeys(const char* password, const uint8_t* salt, uint32_t iterations, uint8_t* storedKey,
                        uint8_t* serverKey);

// The client's proof for a challenge and the server proof it expects back;
// false for an iteration count outside kMinLoginIterations..kMaxLoginIterations.
bool ComputeLoginProof(const char* password, const uint8_t* salt, uint32_t iterations, const uint8_t* nonce,
                       const char* nameField, uint8_t* proof, uint8_t* expectedServerProof);

// The master's server proof for the nonce it gave and the name it accepted.
bool ComputeServerProof(const MasterVerifier& verifier, const uint8_t* nonce, const char* nameField,
                        uint8_t* serverProof);

// The client's check of a received server proof (constant time).
bool IsServerProofRight(const uint8_t* expected, const uint8_t* received);

// The master's check of a proof (constant time in the proof).
bool CheckLoginProof(const MasterVerifier& verifier, const uint8_t* nonce, const char* nameField, const uint8_t* proof);

// The master's salt for a name without an account: the same for a name all
// run long, so that it looks like a stored one.
bool DeriveDecoySalt(const uint8_t* secret, const char* nameField, uint8_t* salt);

// Clears a secret so that the compiler cannot leave it out.
void WipeLoginSecret(void* bytes, size_t count);
