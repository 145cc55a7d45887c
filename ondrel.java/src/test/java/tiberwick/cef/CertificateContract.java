package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.sun.net.httpserver.HttpsConfigurator;
import com.sun.net.httpserver.HttpsServer;
import java.io.InputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.KeyStore;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import javax.net.ssl.KeyManagerFactory;
import javax.net.ssl.SSLContext;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** A server whose certificate nobody vouches for, whichever way the runtime runs. */
abstract class CertificateContract extends PermissionContract {
    @TempDir
    Path keys;

    /** An HTTPS server on the loopback address with a self-signed certificate of its own. */
    private HttpsServer selfSignedServer() throws Exception {
        Path store = keys.resolve("server.p12");
        // A throwaway key of this test alone.
        char[] secret = Long.toHexString(System.nanoTime()).toCharArray();
        Process keytool = new ProcessBuilder(Path.of(System.getProperty("java.home"), "bin",
                "keytool").toString(), "-genkeypair", "-alias", "server", "-keyalg", "RSA",
                "-keysize", "2048", "-dname", "CN=selfsigned.test, O=Ondrel Test", "-validity", "2",
                "-storetype", "PKCS12", "-keystore", store.toString(), "-storepass",
                new String(secret), "-keypass", new String(secret))
                .redirectErrorStream(true).start();
        keytool.getInputStream().transferTo(java.io.OutputStream.nullOutputStream());
        assertEquals(0, keytool.waitFor());
        KeyStore keyStore = KeyStore.getInstance("PKCS12");
        try (InputStream in = Files.newInputStream(store)) {
            keyStore.load(in, secret);
        }
        KeyManagerFactory keyManagers = KeyManagerFactory.getInstance(
                KeyManagerFactory.getDefaultAlgorithm());
        keyManagers.init(keyStore, secret);
        SSLContext tls = SSLContext.getInstance("TLS");
        tls.init(keyManagers.getKeyManagers(), null, null);
        HttpsServer server = HttpsServer.create(
                new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.setHttpsConfigurator(new HttpsConfigurator(tls));
        server.createContext("/", exchange -> send(exchange, 200, "<title>secure</title>ok"));
        server.start();
        return server;
    }

    @Test
    void anUntrustedCertificateIsRefusedUnlessTheProgramAllowsIt() throws Exception {
        HttpsServer server = selfSignedServer();
        String url = "https://127.0.0.1:" + server.getAddress().getPort() + "/";
        record Case(String name, CertificateErrorHandler handler) {
        }
        CompletableFuture<CertificateError> told = new CompletableFuture<>();
        try {
            // Refusals first: an allowed host may be remembered.
            for (Case c : List.of(new Case("no handler", null),
                    new Case("refused", CertificateError::refuse),
                    new Case("failing handler", error -> {
                        throw new IllegalStateException("undecided");
                    }))) {
                try (Browser browser = runtime().newBrowser("about:blank")
                        .view(new SizedView(100, 100)).open()) {
                    browser.firstLoad().get(20, TimeUnit.SECONDS);
                    browser.onCertificateError(c.handler());
                    ExecutionException failed = assertThrows(ExecutionException.class,
                            () -> browser.loadUrl(url).get(20, TimeUnit.SECONDS), c.name());
                    assertTrue(failed.getCause() instanceof LoadException, c.name());
                    assertEquals(-202, ((LoadException) failed.getCause()).errorCode(), c.name());
                }
            }
            try (Browser browser = runtime().newBrowser("about:blank")
                    .view(new SizedView(100, 100)).onCertificateError(error -> {
                        told.complete(error);
                        new Thread(error::allow).start();  // Later, from another thread.
                    }).open()) {
                browser.firstLoad().get(20, TimeUnit.SECONDS);
                assertEquals(200, browser.loadUrl(url).get(20, TimeUnit.SECONDS)
                        .httpStatusCode());
                assertEquals("\"secure\"", browser.evaluate("document.title")
                        .get(20, TimeUnit.SECONDS));
            }
            CertificateError error = told.get(1, TimeUnit.SECONDS);
            assertEquals(List.of(url, -202, "selfsigned.test", "selfsigned.test"),
                    List.of(error.url(), error.errorCode(), error.subject(), error.issuer()));
            assertThrows(IllegalStateException.class, error::refuse);
        } finally {
            server.stop(0);
        }
    }
}
