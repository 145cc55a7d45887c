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

    /** What reached the server. */
    private final java.util.concurrent.atomic.AtomicInteger served =
            new java.util.concurrent.atomic.AtomicInteger();

    /**
     * An HTTPS server on the loopback address with a self-signed
     * certificate of its own, made anew for each.
     */
    private HttpsServer selfSignedServer() throws Exception {
        Path store = Files.createTempFile(keys, "server", ".p12");
        Files.delete(store);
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
        server.createContext("/", exchange -> {
            served.incrementAndGet();
            send(exchange, 200, "<title>secure</title>ok");
        });
        server.start();
        return server;
    }

    /** Hears Chromium's warning page loaded, and the page that comes after it. */
    private static final class WarningWatcher implements BrowserListener {
        final CompletableFuture<Void> warned = new CompletableFuture<>();
        final CompletableFuture<Void> loaded = new CompletableFuture<>();

        @Override
        public void onLoadEnd(int httpStatusCode) {
            // Chromium's error pages have no HTTP status.
            (httpStatusCode == 0 ? warned : loaded).complete(null);
        }
    }

    /** The middle of element {@code id} of the page, scrolled into the view. */
    private static int[] middleOf(Browser browser, String id) throws Exception {
        String at = browser.evaluate("(() => { const e = document.getElementById('" + id
                + "'); e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                + " return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()")
                .get(20, TimeUnit.SECONDS);
        String[] xy = at.substring(1, at.length() - 1).split(",");
        return new int[] {Integer.parseInt(xy[0]), Integer.parseInt(xy[1])};
    }

    @Test
    void anUntrustedCertificateIsRefusedUnlessTheProgramAllowsIt() throws Exception {
        HttpsServer server = selfSignedServer();
        String url = "https://127.0.0.1:" + server.getAddress().getPort() + "/";
        record Case(String name, CertificateErrorHandler handler) {
        }
        CompletableFuture<CertificateError> told = new CompletableFuture<>();
        try {
            // Refusals first: an allowed certificate is remembered.
            for (Case c : List.of(new Case("no handler", null),
                    new Case("refused", CertificateError::refuse),
                    new Case("failing handler", error -> {
                        throw new IllegalStateException("undecided");
                    }))) {
                WarningWatcher watcher = new WarningWatcher();
                try (Browser browser = runtime().newBrowser("about:blank")
                        .view(new SizedView(100, 100)).listener(watcher).open()) {
                    browser.firstLoad().get(20, TimeUnit.SECONDS);
                    browser.onCertificateError(c.handler());
                    ExecutionException failed = assertThrows(ExecutionException.class,
                            () -> browser.loadUrl(url).get(20, TimeUnit.SECONDS), c.name());
                    assertTrue(failed.getCause() instanceof LoadException, c.name());
                    assertEquals(-202, ((LoadException) failed.getCause()).errorCode(), c.name());
                    // Chromium's warning page shows instead.
                    watcher.warned.get(20, TimeUnit.SECONDS);
                    assertEquals("\"Privacy error\"",
                            browser.evaluate("document.title").get(20, TimeUnit.SECONDS), c.name());
                }
            }
            assertEquals(0, served.get());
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
            // Allowed once, that certificate goes on untold for the rest of the run.
            // Were it asked, it would be refused.
            try (Browser browser = runtime().newBrowser(url).view(new SizedView(100, 100))
                    .onCertificateError(CertificateError::refuse).open()) {
                assertEquals(200, browser.firstLoad().get(20, TimeUnit.SECONDS).httpStatusCode());
            }
        } finally {
            server.stop(0);
        }
    }

    @Test
    void theWarningPageLetsTheUserGoOn() throws Exception {
        HttpsServer server = selfSignedServer();
        String url = "https://127.0.0.1:" + server.getAddress().getPort() + "/";
        WarningWatcher watcher = new WarningWatcher();
        try (Browser browser = runtime().newBrowser(url).view(new SizedView(400, 300))
                .listener(watcher).open()) {
            assertThrows(ExecutionException.class,
                    () -> browser.firstLoad().get(20, TimeUnit.SECONDS));
            watcher.warned.get(20, TimeUnit.SECONDS);
            // As a user does: "Advanced", then the link it shows.
            int[] advanced = middleOf(browser, "details-button");
            browser.click(advanced[0], advanced[1]);
            int[] proceed = middleOf(browser, "proceed-link");
            assertEquals("\"Proceed to 127.0.0.1 (unsafe)\"", browser.evaluate(
                    "document.getElementById('proceed-link').textContent").get(20, TimeUnit.SECONDS));
            browser.click(proceed[0], proceed[1]);
            watcher.loaded.get(20, TimeUnit.SECONDS);
            assertEquals(List.of("\"secure\"", url), List.of(
                    browser.evaluate("document.title").get(20, TimeUnit.SECONDS), browser.url()));
        } finally {
            server.stop(0);
        }
    }

    @Test
    void aCertificateErrorNoLongerWaitingRefusesItsDecision() throws Exception {
        HttpsServer server = selfSignedServer();
        String url = "https://127.0.0.1:" + server.getAddress().getPort() + "/";
        com.sun.net.httpserver.HttpServer plain = com.sun.net.httpserver.HttpServer.create(
                new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        plain.createContext("/", exchange -> send(exchange, 200, "<title>plain</title>"));
        plain.start();
        try (Browser browser = runtime().newBrowser("about:blank")
                .view(new SizedView(100, 100)).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            // Its handler taken away: refused, as without one.
            CompletableFuture<CertificateError> kept = new CompletableFuture<>();
            browser.onCertificateError(kept::complete);
            CompletableFuture<LoadResult> load = browser.loadUrl(url);
            CertificateError error = kept.get(20, TimeUnit.SECONDS);
            browser.onCertificateError(null);
            ExecutionException failed = assertThrows(ExecutionException.class,
                    () -> load.get(20, TimeUnit.SECONDS));
            assertEquals(-202, ((LoadException) failed.getCause()).errorCode());
            assertThrows(IllegalStateException.class, error::allow);

            // Its load replaced by another: taken away.
            CompletableFuture<CertificateError> next = new CompletableFuture<>();
            browser.onCertificateError(next::complete);
            browser.loadUrl(url);
            CertificateError asked = next.get(20, TimeUnit.SECONDS);
            java.util.concurrent.CountDownLatch gone = new java.util.concurrent.CountDownLatch(1);
            asked.whenDismissed(gone::countDown);
            String here = "http://127.0.0.1:" + plain.getAddress().getPort() + "/";
            assertEquals(200, browser.loadUrl(here).get(20, TimeUnit.SECONDS).httpStatusCode());
            assertTrue(gone.await(20, TimeUnit.SECONDS));
            assertTrue(asked.dismissed());
            assertThrows(IllegalStateException.class, asked::allow);
            assertEquals(0, served.get());
        } finally {
            plain.stop(0);
            server.stop(0);
        }
    }
}
