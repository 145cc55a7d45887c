package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/** What a page asks to use, decided by the program or refused, whichever way the runtime runs. */
abstract class PermissionContract extends AuthContract {
    /** What each of the page's asks gives, as text. */
    private static final String[][] ASKS = {
        {"geolocation", "new Promise(r => navigator.geolocation.getCurrentPosition(() => r('ok'),"
                + " e => r('error ' + e.code), {timeout: 2000}))"},
        {"notifications", "Notification.requestPermission()"},
        {"camera", "navigator.mediaDevices.getUserMedia({video: true}).then(() => 'ok',"
                + " e => e.name)"},
        {"clipboard", "navigator.clipboard.readText().then(() => 'ok', e => e.name)"},
    };

    /** A server of one page, "/", titled "asks", and "/next"; its origin is its own. */
    private static HttpServer pages() throws IOException {
        HttpServer server = HttpServer.create(
                new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", exchange -> send(exchange, 200, "<title>asks</title>"));
        server.start();
        return server;
    }

    private static String originOf(HttpServer server) {
        return "http://127.0.0.1:" + server.getAddress().getPort() + "/";
    }

    @Test
    void pagesUseWhatTheProgramGrantsAndNothingByDefault() throws Exception {
        for (String decision : List.of("none", "deny", "grant")) {
            List<String> asked = new ArrayList<>();
            PermissionHandler handler = switch (decision) {
                case "deny" -> request -> {
                    synchronized (asked) {
                        asked.add(request.origin() + " " + request.permissions());
                    }
                    request.deny();
                };
                // Later, from another thread.
                case "grant" -> request -> {
                    synchronized (asked) {
                        asked.add(request.origin() + " " + request.permissions());
                    }
                    new Thread(request::grant).start();
                };
                default -> null;
            };
            // Each decision is kept for its origin: each case asks from one of its own.
            HttpServer server = pages();
            String origin = originOf(server);
            try (Browser browser = runtime().newBrowser("about:blank")
                    .view(new SizedView(100, 100)).open()) {
                browser.firstLoad().get(20, TimeUnit.SECONDS);
                browser.onPermissionRequest(handler);
                browser.loadUrl(origin).get(20, TimeUnit.SECONDS);
                List<String> results = new ArrayList<>();
                for (String[] ask : ASKS) {
                    results.add(browser.evaluate(ask[1]).get(20, TimeUnit.SECONDS));
                }
                String notifications = browser.evaluate("Notification.permission")
                        .get(20, TimeUnit.SECONDS);
                if (decision.equals("grant")) {
                    // Granted, a location still fails as unavailable: CEF on Linux has none.
                    assertEquals("\"error 2\"", results.get(0), "geolocation");
                    assertEquals("\"granted\"", results.get(1), "notifications");
                    assertNotEquals("\"NotAllowedError\"", results.get(2), "camera");
                    assertEquals("\"granted\"", notifications);
                } else {
                    // Nobody deciding, a windowless CEF ignores the prompt: notifications stay
                    // "default", the rest is refused.
                    String notified = decision.equals("deny") ? "\"denied\"" : "\"default\"";
                    assertEquals(List.of("\"error 1\"", notified, "\"NotAllowedError\"",
                            "\"NotAllowedError\""), results, decision);
                    assertEquals(notified, notifications);
                }
                if (handler != null) {
                    assertEquals(List.of(origin + " " + Set.of(Permission.GEOLOCATION),
                            origin + " " + Set.of(Permission.NOTIFICATIONS),
                            origin + " " + Set.of(Permission.CAMERA),
                            origin + " " + Set.of(Permission.CLIPBOARD_READ)), asked, decision);
                    // The origin keeps what was decided, but for the camera: CEF asks for it
                    // every time.
                    for (String[] ask : ASKS) {
                        assertEquals(results.get(List.of(ASKS).indexOf(ask)),
                                browser.evaluate(ask[1]).get(20, TimeUnit.SECONDS), ask[0]);
                    }
                    assertEquals(List.of(origin + " " + Set.of(Permission.CAMERA)),
                            asked.subList(ASKS.length, asked.size()), decision);
                }
            } finally {
                server.stop(0);
            }
        }
    }

    @Test
    void aRequestThePageLeavesWaitsNoMore() throws Exception {
        HttpServer server = pages();
        String origin = originOf(server);
        CompletableFuture<PermissionRequest> kept = new CompletableFuture<>();
        CountDownLatch gone = new CountDownLatch(1);
        try (Browser browser = runtime().newBrowser("about:blank")
                .view(new SizedView(100, 100)).onPermissionRequest(request -> {
                    request.whenDismissed(gone::countDown);
                    kept.complete(request);
                }).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            browser.loadUrl(origin).get(20, TimeUnit.SECONDS);
            browser.executeJavaScript("Notification.requestPermission()");
            PermissionRequest request = kept.get(20, TimeUnit.SECONDS);
            assertFalse(request.dismissed());
            browser.loadUrl(origin + "next").get(20, TimeUnit.SECONDS);
            assertTrue(gone.await(20, TimeUnit.SECONDS));
            assertTrue(request.dismissed());
            assertThrows(IllegalStateException.class, request::grant);
            // Nothing was decided: the next request asks again.
            CompletableFuture<PermissionRequest> next = new CompletableFuture<>();
            browser.onPermissionRequest(again -> {
                next.complete(again);
                again.grant();
            });
            assertEquals("\"granted\"", browser.evaluate("Notification.requestPermission()")
                    .get(20, TimeUnit.SECONDS));
            assertFalse(next.get(20, TimeUnit.SECONDS).dismissed());
            // An action for a request decided runs never.
            next.get().whenDismissed(() -> {
                throw new AssertionError("decided, not dismissed");
            });
        } finally {
            server.stop(0);
        }
    }

    @Test
    void aRequestWhoseHandlerOrPageWentRefusesItsDecision() throws Exception {
        HttpServer server = pages();
        String origin = originOf(server);
        try (Browser browser = runtime().newBrowser("about:blank")
                .view(new SizedView(100, 100)).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            browser.loadUrl(origin).get(20, TimeUnit.SECONDS);
            // Its handler taken away: ignored, as without one.
            CompletableFuture<PermissionRequest> kept = new CompletableFuture<>();
            browser.onPermissionRequest(kept::complete);
            CompletableFuture<String> notified = browser.evaluate("Notification.requestPermission()");
            PermissionRequest request = kept.get(20, TimeUnit.SECONDS);
            browser.onPermissionRequest(null);
            assertEquals("\"default\"", notified.get(20, TimeUnit.SECONDS));
            assertThrows(IllegalStateException.class, request::grant);

            // A camera's request whose page was replaced: taken away.
            CompletableFuture<PermissionRequest> camera = new CompletableFuture<>();
            browser.onPermissionRequest(camera::complete);
            browser.executeJavaScript("navigator.mediaDevices.getUserMedia({video: true})");
            PermissionRequest asked = camera.get(20, TimeUnit.SECONDS);
            assertEquals(Set.of(Permission.CAMERA), asked.permissions());
            CountDownLatch gone = new CountDownLatch(1);
            asked.whenDismissed(gone::countDown);
            browser.loadUrl(origin + "next").get(20, TimeUnit.SECONDS);
            assertTrue(gone.await(20, TimeUnit.SECONDS));
            assertTrue(asked.dismissed());
            assertThrows(IllegalStateException.class, asked::grant);
        } finally {
            server.stop(0);
        }
    }
}
