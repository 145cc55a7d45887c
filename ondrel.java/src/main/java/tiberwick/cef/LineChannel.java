package tiberwick.cef;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.Executor;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicLong;
import java.util.function.Consumer;

/**
 * The peer's end of the host's line protocol. Commands get ids of this side
 * ("j0", "j1", ...) and wait, bounded, for their response. The reader thread
 * only reads: each request of the host is answered on the executor its
 * handler names for it, so the code that answers may send commands and wait
 * for their responses, which the reader thread delivers meanwhile. When the
 * host closes its output every pending and later call fails at once.
 */
final class LineChannel {
    /** Answers the host's requests. */
    interface RequestHandler {
        /** Where request {@code name} is answered, in order with the others sent there. */
        Executor executorFor(String name);

        /** The answer's payload; throws to answer with an error response. */
        String answer(String name, String payload);
    }

    private final Writer out;
    private final BufferedReader in;
    private final RequestHandler handler;
    private final Consumer<String> onClosed;
    private final Duration timeout;
    private final AtomicLong nextId = new AtomicLong();
    private final Map<String, CompletableFuture<String>> pending = new ConcurrentHashMap<>();
    private final Thread reader;
    private volatile String closedBecause;

    /** {@code onClosed} hears once, on the reader thread, why the channel closed. */
    LineChannel(OutputStream toHost, InputStream fromHost, RequestHandler handler,
            Consumer<String> onClosed, Duration timeout) {
        // A lone surrogate goes as U+FFFD, as the natives convert it in process.
        this.out = new OutputStreamWriter(toHost, StandardCharsets.UTF_8.newEncoder()
                .onMalformedInput(CodingErrorAction.REPLACE)
                .onUnmappableCharacter(CodingErrorAction.REPLACE)
                .replaceWith("\uFFFD".getBytes(StandardCharsets.UTF_8)));
        this.in = new BufferedReader(new InputStreamReader(fromHost, StandardCharsets.UTF_8));
        this.handler = handler;
        this.onClosed = onClosed;
        this.timeout = timeout;
        this.reader = new Thread(this::readLines, "ondrel-host-reader");
        this.reader.setDaemon(true);
    }

    void start() {
        reader.start();
    }

    /** Why the channel no longer works, or null while it does. */
    String closedBecause() {
        return closedBecause;
    }

    /** Sends a command and returns its response's payload. */
    String call(String name, String payload) {
        return callAll(List.<String[]>of(new String[] {name, payload})).get(0);
    }

    /**
     * Sends commands ({name, payload} each) in one write, so that nothing
     * comes between them, and returns their responses' payloads; the first
     * error response throws.
     */
    List<String> callAll(List<String[]> commands) {
        List<String> ids = new ArrayList<>();
        List<CompletableFuture<String>> responses = new ArrayList<>();
        StringBuilder lines = new StringBuilder();
        for (String[] command : commands) {
            String id = "j" + nextId.getAndIncrement();
            CompletableFuture<String> response = new CompletableFuture<>();
            pending.put(id, response);
            ids.add(id);
            responses.add(response);
            lines.append(':').append(id).append('|').append(command[0]).append('|')
                    .append(command[1]).append('\n');
        }
        String name = commands.get(0)[0];
        try {
            write(lines.substring(0, lines.length() - 1));
            if (closedBecause != null) {
                throw new CefException(closedBecause);
            }
            long deadline = System.nanoTime() + timeout.toNanos();
            List<String> payloads = new ArrayList<>();
            for (int i = 0; i < responses.size(); i++) {
                name = commands.get(i)[0];
                long left = Math.max(0, deadline - System.nanoTime());
                payloads.add(responses.get(i).get(left, TimeUnit.NANOSECONDS));
            }
            return payloads;
        } catch (ExecutionException e) {
            throw e.getCause() instanceof CefException cef ? cef
                    : new CefException(name + " failed", e.getCause());
        } catch (TimeoutException e) {
            throw new CefException("the host did not answer " + name + " within " + timeout);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new CefException("interrupted while waiting for " + name);
        } finally {
            ids.forEach(pending::remove);
        }
    }

    /** Sends "exit": the host reads nothing after it and answers nothing. */
    void exit() {
        write(":j" + nextId.getAndIncrement() + "|exit|");
    }

    private void write(String line) {
        synchronized (out) {
            try {
                out.write(line);
                out.write('\n');
                out.flush();
            } catch (IOException e) {
                close("the host no longer reads its input: " + e.getMessage());
            }
        }
    }

    private void readLines() {
        try {
            for (String line; (line = in.readLine()) != null; ) {
                handleLine(line);
            }
            close("the host closed its output");
        } catch (IOException e) {
            // The JDK closes a dead process's pipe under a reader: "Stream closed".
            close("the host's output could not be read: " + e.getMessage());
        }
    }

    private void handleLine(String line) {
        if (line.startsWith(">")) {
            boolean error = line.startsWith(">!");
            String rest = line.substring(error ? 2 : 1);
            int bar = rest.indexOf('|');
            String id = bar < 0 ? rest : rest.substring(0, bar);
            String payload = bar < 0 ? "" : rest.substring(bar + 1);
            CompletableFuture<String> response = pending.get(id);
            if (response != null) {
                if (error) {
                    response.completeExceptionally(new CefException(payload));
                } else {
                    response.complete(payload);
                }
            }
            return;
        }
        if (!line.startsWith(":")) {
            return;
        }
        String[] fields = line.substring(1).split("\\|", 3);
        String id = fields[0];
        String name = fields.length > 1 ? fields[1] : "";
        String payload = fields.length > 2 ? fields[2] : "";
        handler.executorFor(name).execute(() -> answer(id, name, payload));
    }

    /** Whatever the answering code throws, the host gets its answer: it may be waiting. */
    private void answer(String id, String name, String payload) {
        String reply;
        try {
            reply = ">" + id + "|" + handler.answer(name, payload);
        } catch (Throwable t) {
            reply = ">!" + id + "|" + String.valueOf(t.getMessage()).replace('\n', ' ')
                    .replace('\r', ' ');
        }
        write(reply);
    }

    private void close(String why) {
        boolean first;
        synchronized (pending) {
            first = closedBecause == null;
            if (first) {
                closedBecause = why;
            }
        }
        for (CompletableFuture<String> response : pending.values()) {
            response.completeExceptionally(new CefException(closedBecause));
        }
        if (first) {
            onClosed.accept(why);
        }
    }

    /** After the host has ended: waits for the reader. */
    void awaitEnd(Duration limit) throws InterruptedException {
        if (Thread.currentThread() != reader) {
            reader.join(limit.toMillis());
        }
    }
}
