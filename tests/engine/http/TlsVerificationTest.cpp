// A TLS server with a self-signed certificate on loopback: the client must
// refuse it, since nothing vouches for that certificate.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <thread>

#include "engine/http/HttpClient.h"

namespace tumbla {
namespace {

using namespace std::chrono_literals;

// Owns a fresh key and a certificate signed with that same key; both are released in the
// destructor.
struct SelfSigned {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SelfSigned() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // Version numbers in a certificate count from zero, so 2 means X.509 v3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago until an hour from now, so the dates give no reason for a
        // refusal.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, which makes the certificate its own issuer.
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the fields set above.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

}  // namespace

TEST(HttpClient, SelfSignedTlsPeerIsRefused) {
    SelfSigned identity;
    ASSERT_NE(identity.key, nullptr);
    httplib::SSLServer server(identity.cert, identity.key);
    ASSERT_TRUE(server.is_valid());
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);

    HttpClient client;
    bool done = false;
    HttpResponse response;
    client.Get("https://127.0.0.1:" + std::to_string(port) + "/hello", [&](const HttpResponse& r) {
        response = r;
        done = true;
    });
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < limit) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    // The thread is joined before the first ASSERT that follows: a failed ASSERT returns from the
    // test, and destroying a thread that is still joinable would end the process.
    server.stop();
    thread.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(response.error, HttpError::Tls) << response.errorText;
    // The handshake fails before any response, so "secret" must not appear.
    EXPECT_TRUE(response.body.empty());
}

}  // namespace tumbla
