package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.net.URI;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * A runtime as a program sets it up, both ways, each run in a JVM of its own
 * (SettingsProgram): what a server and the page see, a profile kept across
 * restarts and held by one runtime at a time, the proxy, remote debugging.
 */
class ConfiguredRuntimeTest {
    private HttpServer site;
    private HttpServer proxy;
    private final List<String> proxied = new ArrayList<>();

    @BeforeEach
    void startServers() throws IOException {
        site = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        site.createContext("/who", exchange -> answer(exchange, "<p>server saw "
                + exchange.getRequestHeaders().getFirst("User-Agent") + " | "
                + exchange.getRequestHeaders().getFirst("Accept-Language") + "</p><script>"
                + "document.body.append('page has ' + navigator.userAgent + ' | '"
                + " + navigator.languages.join(','))</script>"));
        site.createContext("/store", exchange -> answer(exchange, "<script>"
                + "document.body.textContent = 'found cookie=' + document.cookie"
                + " + ' stored=' + localStorage.getItem('k');"
                + "document.cookie = 'c=kept; max-age=86400'; localStorage.setItem('k', 'kept');"
                + "</script>"));
        site.createContext("/where", exchange -> answer(exchange, "<p>direct</p>"));
        site.createContext("/language", exchange -> answer(exchange, "<script>"
                + "document.body.textContent = Intl.DateTimeFormat().resolvedOptions().locale"
                + " + ' | ' + navigator.language</script>"));
        site.start();
        // Answers every request itself, as the proxy's own, once it has
        // the program's credentials.
        proxy = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        String credentials = "Basic " + java.util.Base64.getEncoder().encodeToString(
                "visitor:proxy-pw".getBytes(StandardCharsets.UTF_8));
        proxy.createContext("/", exchange -> {
            if (!credentials.equals(exchange.getRequestHeaders().getFirst("Proxy-Authorization"))) {
                exchange.getResponseHeaders().set("Proxy-Authenticate", "Basic realm=\"proxy\"");
                exchange.sendResponseHeaders(407, -1);
                exchange.close();
                return;
            }
            synchronized (proxied) {
                proxied.add(exchange.getRequestURI().toString());
            }
            answer(exchange, "<p>through the proxy</p>");
        });
        proxy.start();
    }

    @AfterEach
    void stopServers() {
        site.stop(0);
        proxy.stop(0);
    }

    private static void answer(HttpExchange exchange, String body) throws IOException {
        byte[] bytes = ("<!doctype html><body>" + body).getBytes(StandardCharsets.UTF_8);
        exchange.getResponseHeaders().set("Content-Type", "text/html; charset=utf-8");
        exchange.sendResponseHeaders(200, bytes.length);
        exchange.getResponseBody().write(bytes);
        exchange.close();
    }

    private String site(String path) {
        return "http://127.0.0.1:" + site.getAddress().getPort() + path;
    }

    /** A run of SettingsProgram; its output's lines as they come. */
    private static final class Run implements AutoCloseable {
        final Process process;
        final BufferedReader out;

        Run(String way, String... args) throws IOException {
            this(Map.of(), way, args);
        }

        /** With {@code environment} changed: a null value removes the variable. */
        Run(Map<String, String> environment, String way, String... args) throws IOException {
            List<String> command = ChildJvm.java("-cp", System.getProperty("ondrel.testClassPath"),
                    SettingsProgram.class.getName(), FrameQueue.outputDir().toString(), way);
            command.addAll(List.of(args));
            ProcessBuilder builder = new ProcessBuilder(command)
                    .redirectError(ProcessBuilder.Redirect.INHERIT);
            environment.forEach((name, value) -> {
                if (value == null) {
                    builder.environment().remove(name);
                } else {
                    builder.environment().put(name, value);
                }
            });
            process = builder.start();
            out = new BufferedReader(new InputStreamReader(process.getInputStream(),
                    StandardCharsets.UTF_8));
        }

        /** The lines up to and including the one starting with {@code last}. */
        List<String> linesThrough(String last) throws IOException {
            List<String> lines = new ArrayList<>();
            for (String line; (line = out.readLine()) != null; ) {
                lines.add(line);
                if (line.startsWith(last)) {
                    return lines;
                }
            }
            throw new AssertionError("the program ended before \"" + last + "\": " + lines);
        }

        /** All it prints, once it has ended with code 0. */
        List<String> rest() throws Exception {
            process.getOutputStream().close();
            List<String> lines = new ArrayList<>();
            for (String line; (line = out.readLine()) != null; ) {
                lines.add(line);
            }
            assertTrue(process.waitFor(60, TimeUnit.SECONDS), "the program did not end");
            assertEquals(0, process.exitValue(), "exit code; it printed " + lines);
            return lines;
        }

        @Override
        public void close() {
            process.destroyForcibly();
        }
    }

    @ParameterizedTest
    @ValueSource(strings = {"in", "out"})
    void serversAndPagesSeeTheAskedIdentityAndTheProxyCarriesWhatItShould(String way)
            throws Exception {
        String viaProxy = "http://localhost:" + site.getAddress().getPort() + "/where";
        try (Run run = new Run(way, "userAgent=OndrelTest/1.0 (settings)", "locale=de-CH",
                "acceptLanguages=de-CH,fr", "logSeverity=ERROR",
                "proxy=127.0.0.1:" + proxy.getAddress().getPort(),
                "bypass=<-loopback> 127.0.0.1", "auth=visitor:proxy-pw", site("/who"), viaProxy,
                site("/where"))) {
            List<String> lines = run.rest();
            assertEquals("started", lines.get(0));
            String who = lines.get(1);
            assertTrue(who.contains("server saw OndrelTest/1.0 (settings) | de-CH"), who);
            assertTrue(who.contains("page has OndrelTest/1.0 (settings) | de-CH,fr"), who);
            // localhost is reached through the proxy, which asks for the
            // program's credentials; 127.0.0.1 around it.
            assertEquals("auth AuthRequest[proxy 127.0.0.1:" + proxy.getAddress().getPort()
                    + ", basic, realm \"proxy\"]", lines.get(2));
            assertEquals("page \"through the proxy\"", lines.get(3));
            assertEquals("page \"direct\"", lines.get(4));
            synchronized (proxied) {
                assertEquals(List.of(viaProxy), proxied);
            }
            assertEquals("log info=false verbose=false", lines.get(5),
                    "INFO lines below the asked severity");
        }
    }

    @ParameterizedTest
    @ValueSource(strings = {"in", "out"})
    void aProfileKeepsCookiesAndStorageAcrossRestartsForOneRuntimeAtATime(String way,
            @TempDir Path temp) throws Exception {
        Path profile = temp.resolve("profile");
        int port;
        try (ServerSocket free = new ServerSocket(0, 1, InetAddress.getLoopbackAddress())) {
            port = free.getLocalPort();
        }
        try (Run first = new Run(way, "profile=" + profile, "remoteDebuggingPort=" + port,
                "hold", site("/store"))) {
            // By default CEF's own INFO, no verbose lines.
            assertEquals(List.of("started", "page \"found cookie= stored=null\"",
                    "log info=true verbose=false"), first.linesThrough("log"));

            // The held profile refuses a second runtime, which says why.
            try (Run second = new Run(way, "profile=" + profile, "retry")) {
                List<String> lines = second.rest();
                assertEquals("refused CEF did not start " + (way.equals("in") ? "in process"
                        : "in ondrel.native-standalone") + ": the profile folder \"" + profile
                        + "\" is in use by another runtime; one runtime at a time may use it",
                        lines.get(0));
                // Refused before CEF was reached: CEF still starts.
                assertEquals("started", lines.get(1));
            }

            // Remote debugging answers on the loopback address only.
            HttpResponse<String> version = HttpClient.newHttpClient().send(HttpRequest
                    .newBuilder(URI.create("http://127.0.0.1:" + port + "/json/version")).build(),
                    HttpResponse.BodyHandlers.ofString());
            assertTrue(version.body().contains("\"Browser\""), version.body());
            assertEquals(List.of("0100007F"), listeningAddresses(port));
            first.rest();
        }

        try (Run again = new Run(way, "profile=" + profile, site("/store"))) {
            assertEquals("page \"found cookie=c=kept stored=kept\"", again.rest().get(1));
        }
        try (Run without = new Run(way, site("/store"))) {
            assertEquals("page \"found cookie= stored=null\"", without.rest().get(1));
        }
    }

    /**
     * A profile folder that others may change is refused before CEF starts:
     * one anybody may write to, or another user's. A group's write is the
     * user's own choice.
     */
    @ParameterizedTest
    @ValueSource(strings = {"in", "out"})
    void aProfileThatOthersMayChangeIsRefused(String way, @TempDir Path temp) throws Exception {
        Path shared = Files.createDirectory(temp.resolve("shared"));
        Files.setAttribute(shared, "unix:mode", 01777);
        Path theirs = Files.createDirectory(temp.resolve("theirs"));
        boolean asRoot = true;
        try {
            Files.setAttribute(theirs, "unix:uid", 65534);
        } catch (IOException notRoot) {
            asRoot = false;  // Only root can give a folder away.
        }
        Path grouped = Files.createDirectory(temp.resolve("grouped"));
        Files.setAttribute(grouped, "unix:mode", 0775);
        String refused = "refused CEF did not start " + (way.equals("in") ? "in process"
                : "in ondrel.native-standalone") + ": the profile folder ";
        try (Run run = new Run(way, "profile=" + shared)) {
            assertEquals(List.of(refused + "\"" + shared + "\" may be written by others, who could change"
                    + " and replace what it keeps"), run.rest());
        }
        if (asRoot) {
            try (Run run = new Run(way, "profile=" + theirs)) {
                assertEquals(List.of(refused + "\"" + theirs + "\" belongs to another user, who could read"
                        + " and change what it keeps"), run.rest());
            }
        }
        try (Run run = new Run(way, "profile=" + grouped, site("/where"))) {
            assertEquals(List.of("started", "page \"direct\""), run.rest().subList(0, 2));
        }
        assertTrue(Files.exists(grouped.resolve("ondrel.lock")));
        try (Stream<Path> written = Files.list(shared)) {
            assertEquals(List.of(), written.toList(), "nothing lands in the shared folder");
        }
    }

    /**
     * Each runtime without a profile has a folder of its own: CEF's default
     * one in the user's home lets one process at a time start.
     */
    @ParameterizedTest
    @ValueSource(strings = {"in", "out"})
    void runtimesWithoutAProfileRunSideBySideAndLeaveNothingInTheHome(String way,
            @TempDir Path home) throws Exception {
        Map<String, String> environment = new HashMap<>();
        environment.put("HOME", home.toString());
        environment.put("XDG_CONFIG_HOME", null);
        try (Run first = new Run(environment, way, "hold", site("/where"));
             Run second = new Run(environment, way, "logSeverity=VERBOSE", "hold",
                     site("/where"))) {
            assertEquals(List.of("started", "page \"direct\"", "log info=true verbose=false"),
                    first.linesThrough("log"));
            assertEquals(List.of("started", "page \"direct\"", "log info=true verbose=true"),
                    second.linesThrough("log"));
            first.rest();
            second.rest();
        }
        try (Stream<Path> left = Files.list(home)) {
            assertEquals(List.of(), left.toList());
        }
    }

    /**
     * Chromium on Linux takes its language from the environment, whatever
     * CEF's locale setting says: the asked locale reaches it there.
     */
    @ParameterizedTest
    @CsvSource({
        "in, , , en-US | en-US",
        "out, , , en-US | en-US",
        "in, fr_FR.UTF-8, , fr | fr-FR",
        "out, fr_FR.UTF-8, , fr | fr-FR",
        "in, fr_FR.UTF-8, de-DE, de | de-DE",
        "out, fr_FR.UTF-8, de-DE, de | de-DE",
    })
    void pagesAndChromiumSpeakTheAskedLocaleElseTheEnvironments(String way, String lang,
            String locale, String expected) throws Exception {
        Map<String, String> environment = new HashMap<>();
        for (String name : List.of("LANGUAGE", "LC_ALL", "LC_MESSAGES")) {
            environment.put(name, null);
        }
        environment.put("LANG", lang);
        List<String> args = new ArrayList<>();
        if (locale != null) {
            args.add("locale=" + locale);
        }
        args.add(site("/language"));
        try (Run run = new Run(environment, way, args.toArray(String[]::new))) {
            assertEquals("page \"" + expected + "\"", run.rest().get(1));
        }
    }

    /** The IPv4 addresses listening on {@code port}, as /proc/net/tcp writes them. */
    private static List<String> listeningAddresses(int port) throws IOException {
        String hexPort = String.format(":%04X", port);
        List<String> addresses = new ArrayList<>();
        for (String line : Files.readAllLines(Path.of("/proc/net/tcp"))) {
            String[] fields = line.trim().split("\\s+");
            if (fields.length > 3 && fields[1].endsWith(hexPort) && fields[3].equals("0A")) {
                addresses.add(fields[1].substring(0, fields[1].indexOf(':')));
            }
        }
        for (String line : Files.readAllLines(Path.of("/proc/net/tcp6"))) {
            String[] fields = line.trim().split("\\s+");
            if (fields.length > 3 && fields[1].endsWith(hexPort) && fields[3].equals("0A")) {
                addresses.add("v6:" + fields[1].substring(0, fields[1].indexOf(':')));
            }
        }
        return addresses;
    }
}
