package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.sun.net.httpserver.HttpServer;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.Set;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * Pages calling the program's functions and hearing its messages, whichever
 * way the runtime runs, on pages of a real origin.
 */
abstract class PageFunctionsContract extends ServedPagesContract {

    /** What a page sees of the functions add, ping and elsewhere. */
    private static final String TYPES = "[typeof add, typeof ping, typeof elsewhere].join()";

    private HttpServer server;
    private String origin;
    /** The same server under another origin. */
    private String other;
    /** What the functions were called with, in order. */
    private final List<PageCall> calls = new CopyOnWriteArrayList<>();

    @BeforeEach
    void serve() throws Exception {
        server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        // Each page records what its own first script saw, before anything else ran.
        server.createContext("/", exchange -> {
            byte[] page = ("<title>" + exchange.getRequestURI().getPath() + "</title>"
                    + "<script>window.early = typeof add; window.seen = " + TYPES + ";</script>")
                    .getBytes(StandardCharsets.UTF_8);
            exchange.getResponseHeaders().set("Content-Type", "text/html");
            exchange.sendResponseHeaders(200, page.length);
            exchange.getResponseBody().write(page);
            exchange.close();
        });
        server.start();
        origin = "http://127.0.0.1:" + server.getAddress().getPort();
        other = "http://localhost:" + server.getAddress().getPort();
    }

    @AfterEach
    void stopServing() {
        server.stop(0);
    }

    private Browser openOnServer() throws Exception {
        Browser browser = runtime().newBrowser(origin + "/one").view(new SizedView(200, 100))
                .frames((pixels, width, height) -> { }).open();
        browser.firstLoad().get(20, TimeUnit.SECONDS);
        return browser;
    }

    private static String await(CompletableFuture<String> future) throws Exception {
        return future.get(20, TimeUnit.SECONDS);
    }

    /** Asks the page until {@code condition} holds there: a document going away fails a question. */
    private static void awaitTrue(Browser browser, String condition) throws Exception {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(20);
        while (true) {
            try {
                if (await(browser.evaluate(condition)).equals("true")) {
                    return;
                }
            } catch (java.util.concurrent.ExecutionException e) {
                // The document changed while it was asked.
            }
            assertTrue(System.nanoTime() < deadline, "never true: " + condition);
        }
    }

    /** The sum of the call's arguments, which are numbers. */
    private PageFunction adding() {
        return PageFunction.answering(call -> {
            calls.add(call);
            String list = call.arguments().replaceAll("[\\[\\]\\s]", "");
            int sum = 0;
            for (String number : list.isEmpty() ? new String[0] : list.split(",")) {
                sum += Integer.parseInt(number);
            }
            return Integer.toString(sum);
        });
    }

    @Test
    void thePageCallsJavaAndGetsItsAnswerOrItsFailure() throws Exception {
        try (Browser browser = openOnServer()) {
            browser.expose("add", Set.of(origin), adding());
            browser.expose("fail", Set.of(origin), call -> {
                throw new IllegalStateException("no way");
            });
            CompletableFuture<String> later = new CompletableFuture<>();
            browser.expose("later", Set.of(origin), call -> later);

            assertEquals("5", await(browser.evaluate("add(2, 3)")));
            assertEquals(List.of(new PageCall("add", origin, "[2,3]")), calls);
            assertEquals("\"no way\"", await(browser.evaluate("fail().catch(e => e.message)")));
            assertEquals("\"Error\"", await(browser.evaluate("fail().catch(e => e.name)")));
            // Unhandled, it tells what the page's caller would see: no frame of the bridge's.
            ExecutionException unhandled = assertThrows(ExecutionException.class,
                    () -> browser.evaluate("fail()").get(20, TimeUnit.SECONDS));
            assertEquals("Error: no way", unhandled.getCause().getMessage());

            // Answered later, from a thread of the program's own.
            CompletableFuture<String> answer = browser.evaluate("later('x').then(v => v.ok)");
            Thread other = new Thread(() -> later.complete("{\"ok\":[\"late\",1]}"));
            other.start();
            assertEquals("[\"late\",1]", await(answer));
            other.join();

            // What Java answers is data in the page, never code or a prototype.
            browser.expose("data", Set.of(origin), PageFunction.answering(
                    call -> "{\"__proto__\": {\"polluted\": 1}, \"a\": \"\\u2028</script>\"}"));
            assertEquals("\"__proto__,a|undefined\"", await(browser.evaluate(
                    "data().then(v => Object.keys(v).join() + '|' + ({}).polluted)")));
            browser.expose("deep", Set.of(origin), PageFunction.answering(
                    call -> "[".repeat(100_000) + "]".repeat(100_000)));
            browser.expose("text", Set.of(origin), PageFunction.answering(call -> "hello"));
            for (String name : new String[] {"deep", "text"}) {
                assertEquals("\"the answer is not JSON of at most 256 levels\"",
                        await(browser.evaluate(name + "().catch(e => e.message)")), name);
            }
        }
    }

    @Test
    void theFunctionIsThereBeforeEachNewDocumentsScriptsAndAfterAReload() throws Exception {
        try (Browser browser = openOnServer()) {
            browser.expose("add", Set.of(origin), adding());
            assertEquals("\"undefined\"", await(browser.evaluate("early")));  // Exposed after it ran.
            browser.loadUrl(origin + "/two").get(20, TimeUnit.SECONDS);
            assertEquals("\"function\"", await(browser.evaluate("early")));
            assertEquals("2", await(browser.evaluate("add(1, 1)")));
            await(browser.evaluate("window.before = 1"));
            browser.reload(false);
            awaitTrue(browser, "typeof before === 'undefined' && document.readyState === 'complete'");
            assertEquals("\"function\"", await(browser.evaluate("early")));
            assertEquals("7", await(browser.evaluate("add(3, 4)")));
        }
    }

    @Test
    void anOriginNotAllowedNeverReachesJava() throws Exception {
        try (Browser browser = openOnServer()) {
            browser.expose("add", Set.of("https://app.local"), adding());
            browser.expose("ping", Browser.ANY_ORIGIN, PageFunction.answering(call -> {
                calls.add(call);
                return "\"pong\"";
            }));
            assertEquals("\"undefined\"", await(browser.evaluate("typeof add")));
            // One the page makes itself is refused by the browser.
            assertEquals("\"add may not be called from " + origin + "\"", await(browser.evaluate(
                    "__ondrel.define('add', '*'); add(1).catch(e => e.message)")));
            assertEquals("\"the arguments are not a JSON array of at most 256 levels\"",
                    await(browser.evaluate("(() => { let d = []; for (let i = 0; i < 1000; i++)"
                            + " d = [d]; return ping(d).catch(e => e.message); })()")));
            // A frame inside the page has no functions, and the browser refuses it.
            await(browser.evaluate("new Promise(r => { const f = document.createElement('iframe');"
                    + " f.srcdoc = '<p>inner'; f.onload = r; document.body.append(f); })"));
            assertEquals("\"undefined\"", await(browser.evaluate("typeof frames[0].ping")));
            // A page that goes round its functions with what it likes is refused by the browser.
            for (String forged : new String[] {
                    "__ondrelCall(JSON.stringify({ f: 'add', id: 1e6, args: '[1]' }))",
                    "frames[0].__ondrelCall(JSON.stringify({ f: 'ping', id: 1e6 + 1, args: '[]' }))",
                    "__ondrelCall('{\"id\": 1, \"f\": 5, \"args\": 7}')",
                    "__ondrelCall('{\"id\": \"1\"}')", "__ondrelCall('[')", "__ondrelCall('null')",
                    "__ondrelCall(JSON.stringify({ f: 'ping', id: 1e6 + 2, args: '['.repeat(1e6) }))"}) {
                browser.executeJavaScript(forged);
            }
            // Calls are taken in order: once this one is answered, those were judged.
            assertEquals("\"pong\"", await(browser.evaluate("ping()")));
            assertEquals(List.of(new PageCall("ping", origin, "[]")), calls);
        }
    }

    @Test
    void aFunctionIsDefinedOnlyInDocumentsWhoseOriginMayCallIt() throws Exception {
        try (Browser browser = openOnServer()) {
            browser.expose("add", Set.of(origin), adding());
            browser.expose("ping", Browser.ANY_ORIGIN, PageFunction.answering(call -> {
                calls.add(call);
                return "\"pong\"";
            }));
            browser.expose("elsewhere", Set.of("https://app.local"), adding());
            assertEquals("\"function,function,undefined\"", await(browser.evaluate(TYPES)));

            record Case(String url, String types) {
            }
            for (Case c : List.of(
                    new Case(other + "/two", "undefined,function,undefined"),
                    new Case(origin + "/three", "function,function,undefined"),
                    new Case("data:text/html,<script>window.seen = " + TYPES + "</script>",
                            "undefined,function,undefined"),
                    new Case(origin + "/four", "function,function,undefined"),
                    new Case(other + "/five", "undefined,function,undefined"))) {
                browser.loadUrl(c.url()).get(20, TimeUnit.SECONDS);
                // As the page's first script saw them, and now.
                assertEquals("\"" + c.types() + "\"", await(browser.evaluate("seen")), c.url());
                assertEquals("\"" + c.types() + "\"", await(browser.evaluate(TYPES)), c.url());
            }
            assertEquals("\"pong\"", await(browser.evaluate("ping()")));
            assertEquals(List.of(new PageCall("ping", other, "[]")), calls);

            // Exposed while a document of another origin is there: not in it, in the next allowed one.
            browser.expose("later", Set.of(origin), adding());
            assertEquals("\"undefined\"", await(browser.evaluate("typeof later")));
            browser.loadUrl(origin + "/six").get(20, TimeUnit.SECONDS);
            assertEquals("\"function 3\"",
                    await(browser.evaluate("later(1, 2).then(v => typeof later + ' ' + v)")));
        }
        // A page that claims the allowed origin before its first function comes gets none.
        try (Browser claiming = runtime().newBrowser(other + "/seven")
                .view(new SizedView(200, 100)).frames((pixels, width, height) -> { }).open()) {
            claiming.firstLoad().get(20, TimeUnit.SECONDS);
            assertEquals("\"" + origin + "\"", await(claiming.evaluate(
                    "window.origin = '" + origin + "'; self.origin")));
            claiming.expose("add", Set.of(origin), adding());
            assertEquals("\"undefined\"", await(claiming.evaluate("typeof add")));
        }
    }

    @Test
    void aFunctionNamedAsAPageGlobalTakesItsPlaceAndTheBridgeKeepsItsOwn() throws Exception {
        try (Browser browser = openOnServer()) {
            // The bridge's own promises, errors and JSON are not the page's.
            browser.expose("Promise", Set.of(origin), PageFunction.answering(call -> "\"p\""));
            browser.expose("Error", Set.of(origin), PageFunction.answering(call -> "\"e\""));
            browser.expose("JSON", Set.of(origin), PageFunction.answering(call -> "\"j\""));
            browser.expose("fetch", Set.of(origin), PageFunction.answering(call -> "\"f\""));
            // Window properties that an assignment would not replace.
            browser.expose("status", Set.of(origin), PageFunction.answering(call -> "\"s\""));
            browser.expose("crypto", Set.of(origin), PageFunction.answering(call -> "\"c\""));
            browser.expose("add", Set.of(origin), adding());
            browser.expose("fail", Set.of(origin), call -> CompletableFuture.failedFuture(
                    new IllegalStateException("no")));
            // In the document there already, then in new ones.
            for (String page : List.of("/one", "/two", "/three")) {
                if (!page.equals("/one")) {
                    browser.loadUrl(origin + page).get(20, TimeUnit.SECONDS);
                }
                assertEquals("\"3|p|e|j|f|s|c|no\"", await(browser.evaluate(
                        "(async () => [await add(1, 2), await Promise(), await Error(),"
                                + " await JSON(), await fetch(), await status(), await crypto(),"
                                + " await fail().catch(e => e.message)].join('|'))()")), page);
            }
        }
    }

    @Test
    void javaTellsThePageAndRefusesWhatIsMalformed() throws Exception {
        try (Browser browser = openOnServer()) {
            browser.evaluate("window.addEventListener('changed', e => document.title = e.detail.to)")
                    .get(20, TimeUnit.SECONDS);
            browser.postMessage("changed", "{\"to\":\"three\"}");
            awaitTrue(browser, "document.title === 'three'");

            PageFunction any = PageFunction.answering(call -> "1");
            for (String name : new String[] {"", "1a", "a-b", "a b", "a|b", "x".repeat(129)}) {
                assertThrows(IllegalArgumentException.class,
                        () -> browser.expose(name, Browser.ANY_ORIGIN, any), name);
            }
            // No origin at all says what is wanted, in both ways the same.
            assertEquals("origins must name at least one origin, or be Browser.ANY_ORIGIN for"
                    + " every origin", assertThrows(IllegalArgumentException.class,
                            () -> browser.expose("f", Set.of(), any)).getMessage());
            for (Set<String> origins : List.of(Set.of("*", origin),
                    Set.of("HTTP://A"), Set.of("a.local"), Set.of("https://a,b"),
                    Set.of("https://a\nb"))) {
                assertThrows(IllegalArgumentException.class,
                        () -> browser.expose("f", origins, any), origins.toString());
            }
            // Origins as Chromium never writes them: with the scheme's own port.
            for (Set<String> origins : List.of(Set.of("http://a:80"), Set.of("https://a:443"),
                    Set.of("http://a:080"), Set.of("http://a:"), Set.of("http://a:65536"))) {
                IllegalArgumentException refused = assertThrows(IllegalArgumentException.class,
                        () -> browser.expose("f", origins, any), origins.toString());
                assertTrue(refused.getMessage().contains("without a default port"),
                        refused.getMessage());
            }
            for (String taken : new String[] {"location", "top", "__ondrel", "__ondrelCall",
                    "__proto__", "undefined", "NaN", "Infinity"}) {
                assertThrows(IllegalArgumentException.class,
                        () -> browser.expose(taken, Browser.ANY_ORIGIN, any), taken);
            }
            browser.expose("ported", Set.of("http://a:8080", "https://[::1]:8443", "http://[::1]"),
                    any);
            browser.expose("f", Browser.ANY_ORIGIN, any);
            IllegalArgumentException twice = assertThrows(IllegalArgumentException.class,
                    () -> browser.expose("f", Browser.ANY_ORIGIN, any));
            assertTrue(twice.getMessage().contains("exposed already"), twice.getMessage());
            assertThrows(IllegalArgumentException.class, () -> browser.postMessage("x", "{"));
            assertThrows(IllegalArgumentException.class,
                    () -> browser.postMessage("x", "1); alert(2"));
            browser.close();
            assertThrows(IllegalStateException.class,
                    () -> browser.expose("g", Browser.ANY_ORIGIN, any));
        }
    }
}
