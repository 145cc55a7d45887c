package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.time.Instant;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.function.Function;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The runtime's cookie store, shared with its pages, whichever way the runtime runs. */
abstract class CookiesContract extends RenderProcessContract {


    private static final String SITE = "https://cookies.test";

    @TempDir
    Path site;

    private static <T> T await(CompletableFuture<T> future) throws Exception {
        return future.get(20, TimeUnit.SECONDS);
    }

    private static Map<String, Cookie> byName(List<Cookie> cookies) {
        return cookies.stream().collect(Collectors.toMap(Cookie::name, Function.identity()));
    }

    @Test
    void theProgramAndItsPagesShareCookies() throws Exception {
        CookieStore cookies = runtime().cookies();
        Instant inAWeek = Instant.now().plus(Duration.ofDays(7));
        await(cookies.set(SITE + "/", Cookie.of("fromJava", "1")));
        await(cookies.set(SITE + "/", Cookie.of("hidden", "h").withHttpOnly(true)
                .withSecure(true).withSameSite(Cookie.SameSite.STRICT).withExpires(inAWeek)));
        await(cookies.set(SITE + "/", Cookie.of("elsewhere", "e").withPath("/other")));
        Files.writeString(site.resolve("index.html"),
                "<script>document.cookie = 'fromPage=2; max-age=3600'</script>");
        try (Browser browser = runtime().newBrowser("about:blank").view(new SizedView(100, 100))
                .open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            browser.serveFolder(SITE, site);
            browser.loadUrl(SITE + "/").get(20, TimeUnit.SECONDS);
            // Neither the HTTP-only cookie nor one of another path reaches the page's script.
            assertEquals("\"fromJava=1; fromPage=2\"", await(browser.evaluate("document.cookie")));
        }

        Map<String, Cookie> sent = byName(await(cookies.get(SITE + "/index.html")));
        assertEquals(List.of("fromJava", "fromPage", "hidden"), sent.keySet().stream().sorted()
                .toList());
        assertEquals(Cookie.of("fromJava", "1").withDomain("cookies.test"), sent.get("fromJava"));
        Cookie hidden = sent.get("hidden");
        assertTrue(hidden.httpOnly() && hidden.secure());
        assertEquals(Cookie.SameSite.STRICT, hidden.sameSite());
        assertTrue(Duration.between(inAWeek, hidden.expires().orElseThrow()).abs()
                .compareTo(Duration.ofSeconds(1)) < 0, hidden.expires().toString());
        Instant pageExpiry = sent.get("fromPage").expires().orElseThrow();
        assertTrue(pageExpiry.isAfter(Instant.now().plus(Duration.ofMinutes(50))), pageExpiry
                .toString());
        assertTrue(byName(await(cookies.get(SITE + "/other/x"))).containsKey("elsewhere"));
        assertTrue(byName(await(cookies.getAll())).keySet()
                .containsAll(List.of("fromJava", "fromPage", "hidden", "elsewhere")));

        // A URL and a name: only what a request there would carry.
        assertEquals(0, await(cookies.delete(SITE + "/", "elsewhere")));
        assertEquals(1, await(cookies.delete(SITE + "/", "fromPage")));
        assertEquals(0, await(cookies.delete(SITE + "/", "fromPage")));
        // A cookie read back is set again as it was: host-only stays host-only.
        Cookie readBack = byName(await(cookies.get(SITE + "/"))).get("fromJava");
        await(cookies.set(SITE + "/", readBack.withValue("2")));
        assertEquals(List.of(Cookie.of("fromJava", "2").withDomain("cookies.test")),
                await(cookies.get(SITE + "/")).stream()
                        .filter(c -> c.name().equals("fromJava")).toList());
        assertFalse(byName(await(cookies.get(SITE + "/"))).containsKey("fromPage"));
        await(cookies.flush());
        assertTrue(await(cookies.deleteAll()) >= 3);
        assertEquals(List.of(), await(cookies.getAll()));
    }

    @Test
    void whatCannotBeACookieIsRefusedSayingWhy() throws Exception {
        CookieStore cookies = runtime().cookies();
        record Refused(String message, CompletableFuture<?> call) {
        }
        for (Refused refused : List.of(
                new Refused("the cookie was refused (a disallowed character, a domain or prefix"
                        + " that does not fit the URL)",
                        cookies.set(SITE + "/", Cookie.of("bad", "a;b"))),
                new Refused("the cookie was refused (a disallowed character, a domain or prefix"
                        + " that does not fit the URL)",
                        cookies.set(SITE + "/", Cookie.of("foreign", "x").withDomain("other.test"))),
                new Refused("the cookie was refused (a disallowed character, a domain or prefix"
                        + " that does not fit the URL)", cookies.set("http://plain.test/",
                                Cookie.of("s", "v").withSecure(true))),
                new Refused("the cookie was refused (a disallowed character, a domain or prefix"
                        + " that does not fit the URL)",
                        cookies.set("file:///tmp/x", Cookie.of("f", "v"))),
                new Refused("not a URL cookies belong to: \"nonsense\"",
                        cookies.set("nonsense", Cookie.of("a", "b"))))) {
            ExecutionException failed = assertThrows(ExecutionException.class,
                    () -> refused.call().get(20, TimeUnit.SECONDS));
            assertTrue(failed.getCause() instanceof CefException, failed.getCause().toString());
            assertEquals(refused.message(), failed.getCause().getMessage());
        }
        assertFalse(byName(await(cookies.getAll())).containsKey("foreign"));
        // A URL of no cookie scheme has none.
        assertEquals(List.of(), await(cookies.get("file:///etc/passwd")));
        assertThrows(IllegalArgumentException.class, () -> cookies.get(""));
        assertThrows(IllegalArgumentException.class, () -> cookies.get("https://a.test/\nb"));
        assertThrows(NullPointerException.class, () -> cookies.set(SITE, null));
        assertThrows(IllegalArgumentException.class, () -> Cookie.of("", "value"));
        assertEquals(Optional.empty(), Cookie.of("a", "b").expires());
    }
}
