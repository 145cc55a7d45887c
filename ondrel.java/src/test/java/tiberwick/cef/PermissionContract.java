package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import com.sun.net.httpserver.HttpServer;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/** What a page asks to use, decided by the program or denied, whichever way the runtime runs. */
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

    @Test
    void pagesUseWhatTheProgramGrantsAndNothingByDefault() throws Exception {
        HttpServer server = HttpServer.create(
                new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", exchange -> send(exchange, 200, "<title>asks</title>"));
        server.start();
        String origin = "http://127.0.0.1:" + server.getAddress().getPort() + "/";
        List<String> asked = new ArrayList<>();
        try {
            for (String decision : List.of("none", "deny", "grant")) {
                PermissionHandler handler = switch (decision) {
                    case "deny" -> request -> {
                        synchronized (asked) {
                            asked.add(request.origin() + " " + request.permissions());
                        }
                        request.deny();
                    };
                    // Later, from another thread.
                    case "grant" -> request -> new Thread(request::grant).start();
                    default -> null;
                };
                try (Browser browser = runtime().newBrowser("about:blank")
                        .view(new SizedView(100, 100)).open()) {
                    browser.firstLoad().get(20, TimeUnit.SECONDS);
                    browser.onPermissionRequest(handler);
                    browser.loadUrl(origin).get(20, TimeUnit.SECONDS);
                    List<String> results = new ArrayList<>();
                    for (String[] ask : ASKS) {
                        results.add(browser.evaluate(ask[1]).get(20, TimeUnit.SECONDS));
                    }
                    if (decision.equals("grant")) {
                        assertNotEquals("\"error 1\"", results.get(0), "geolocation");
                        assertEquals("\"granted\"", results.get(1), "notifications");
                        assertNotEquals("\"NotAllowedError\"", results.get(2), "camera");
                    } else {
                        assertEquals(List.of("\"error 1\"", "\"denied\"", "\"NotAllowedError\"",
                                "\"NotAllowedError\""), results, decision);
                    }
                }
            }
        } finally {
            server.stop(0);
        }
        assertEquals(List.of(origin + " " + Set.of(Permission.GEOLOCATION),
                origin + " " + Set.of(Permission.NOTIFICATIONS),
                origin + " " + Set.of(Permission.CAMERA),
                origin + " " + Set.of(Permission.CLIPBOARD_READ)), asked);
    }
}
