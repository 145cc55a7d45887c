package tiberwick.cef.bench;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.net.URI;
import java.net.http.HttpClient;
import java.net.http.WebSocket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionStage;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

/**
 * Chromium's own download, driven straight over its DevTools, nothing of
 * ondrel in between: the same Chromium the stand-in runs, saving into a
 * folder of its own.
 */
final class ChromiumAloneDownloads implements AutoCloseable {
    private static final Pattern ENDPOINT = Pattern.compile("DevTools listening on (ws://\\S+)");

    private final Path profile;
    private final Path folder;
    private final Process chromium;
    private final WebSocket socket;
    private final BlockingQueue<String> messages = new LinkedBlockingQueue<>();
    // Events read while waiting for an answer, for the next to read them.
    private final java.util.ArrayDeque<String> events = new java.util.ArrayDeque<>();
    private final String session;
    private int nextId = 1;

    /** Chromium with one page at {@code pageUrl}, its downloads going to a folder of its own. */
    ChromiumAloneDownloads(String pageUrl) throws Exception {
        profile = Files.createTempDirectory("ondrel-chromium-alone-");
        folder = Files.createDirectories(profile.resolve("downloads"));
        chromium = new ProcessBuilder("chromium-headless-shell", "--no-sandbox",
                "--remote-debugging-port=0", "--user-data-dir=" + profile, "--disable-gpu",
                "--no-first-run", "about:blank").redirectOutput(ProcessBuilder.Redirect.DISCARD)
                .start();
        try {
            socket = HttpClient.newHttpClient().newWebSocketBuilder()
                    .buildAsync(URI.create(endpoint()), new Collector()).get(30, TimeUnit.SECONDS);
            call("Browser.setDownloadBehavior", "{\"behavior\":\"allowAndName\",\"downloadPath\":\""
                    + folder + "\",\"eventsEnabled\":true}", null);
            String target = field(call("Target.createTarget", "{\"url\":\"about:blank\"}", null),
                    "targetId");
            session = field(call("Target.attachToTarget", "{\"targetId\":\"" + target
                    + "\",\"flatten\":true}", null), "sessionId");
            call("Page.enable", "{}", session);
            call("Page.navigate", "{\"url\":\"" + pageUrl + "\"}", session);
            while (!next(60).contains("\"Page.loadEventFired\"")) {
                // Until the page with its link has loaded.
            }
        } catch (Exception e) {
            end();  // Its socket goes with it.
            throw e;
        }
    }

    /** The next event, read before or now. */
    private String next(int seconds) throws InterruptedException {
        String message = events.isEmpty() ? messages.poll(seconds, TimeUnit.SECONDS) : events.poll();
        if (message == null) {
            throw new IllegalStateException("Chromium told nothing for " + seconds + " s");
        }
        return message;
    }

    /** The address Chromium prints on its standard error for its DevTools. */
    private String endpoint() throws IOException {
        BufferedReader errors = new BufferedReader(
                new InputStreamReader(chromium.getErrorStream(), StandardCharsets.UTF_8));
        for (String line; (line = errors.readLine()) != null;) {
            Matcher found = ENDPOINT.matcher(line);
            if (found.find()) {
                Thread drain = new Thread(() -> {
                    try {
                        errors.transferTo(java.io.Writer.nullWriter());
                    } catch (IOException ended) {
                        // Chromium has gone.
                    }
                });
                drain.setDaemon(true);
                drain.start();
                return found.group(1);
            }
        }
        throw new IOException("Chromium ended before it offered its DevTools");
    }

    /** Seconds from the page's click on its link to Chromium's download complete. */
    double download() throws Exception {
        events.clear();
        long start = System.nanoTime();
        call("Runtime.evaluate", "{\"expression\":\"a.click()\"}", session);
        for (;;) {
            String message = next(300);
            if (message.contains("\"Browser.downloadProgress\"")) {
                if (message.contains("\"state\":\"canceled\"")) {
                    throw new IllegalStateException("Chromium cancelled its download");
                }
                if (message.contains("\"state\":\"completed\"")) {
                    double seconds = (System.nanoTime() - start) / 1e9;
                    try (Stream<Path> files = Files.list(folder)) {
                        for (Path file : files.toList()) {
                            Files.delete(file);
                        }
                    }
                    return seconds;
                }
            }
        }
    }

    /** Sends a command and waits for its answer; events that come meanwhile stay queued. */
    private String call(String method, String params, String sessionId) throws Exception {
        int id = nextId++;
        socket.sendText("{\"id\":" + id + ",\"method\":\"" + method + "\",\"params\":" + params
                + (sessionId == null ? "" : ",\"sessionId\":\"" + sessionId + "\"") + "}", true)
                .get(30, TimeUnit.SECONDS);
        String answer = "{\"id\":" + id + ",";
        for (;;) {
            String message = messages.poll(60, TimeUnit.SECONDS);
            if (message == null) {
                throw new IllegalStateException(method + " was not answered");
            }
            if (!message.startsWith(answer)) {
                events.add(message);
            } else if (message.contains("\"error\":")) {
                throw new IllegalStateException(method + ": " + message);
            } else {
                return message;
            }
        }
    }

    private static String field(String message, String name) {
        Matcher found = Pattern.compile("\"" + name + "\":\"([^\"]+)\"").matcher(message);
        if (!found.find()) {
            throw new IllegalStateException("no " + name + " in " + message);
        }
        return found.group(1);
    }

    @Override
    public void close() throws IOException {
        socket.abort();
        end();
    }

    /** Ends Chromium and removes its profile. */
    private void end() throws IOException {
        // The chromium-headless-shell on the PATH is a shell script whose child
        // is the browser: ended alone, it would leave the browser and its
        // helpers running. All of them end, killed when they take too long.
        List<ProcessHandle> tree = Stream.concat(Stream.of(chromium.toHandle()),
                chromium.descendants()).toList();
        tree.forEach(ProcessHandle::destroy);
        if (!ended(tree)) {
            tree.forEach(ProcessHandle::destroyForcibly);
            ended(tree);
        }
        try (Stream<Path> paths = Files.walk(profile)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        }
    }

    /** Whether every process of {@code processes} has ended within ten seconds. */
    private static boolean ended(List<ProcessHandle> processes) {
        try {
            CompletableFuture.allOf(processes.stream().map(ProcessHandle::onExit)
                    .toArray(CompletableFuture[]::new)).get(10, TimeUnit.SECONDS);
            return true;
        } catch (java.util.concurrent.ExecutionException | java.util.concurrent.TimeoutException e) {
            return false;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return false;
        }
    }

    /** Whole messages, each as it came. */
    private final class Collector implements WebSocket.Listener {
        private final StringBuilder part = new StringBuilder();

        @Override
        public CompletionStage<?> onText(WebSocket webSocket, CharSequence data, boolean last) {
            part.append(data);
            if (last) {
                messages.add(part.toString());
                part.setLength(0);
            }
            webSocket.request(1);
            return CompletableFuture.completedFuture(null);
        }
    }
}
