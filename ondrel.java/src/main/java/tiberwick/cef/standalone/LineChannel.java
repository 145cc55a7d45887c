package tiberwick.cef.standalone;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.io.Writer;
import java.io.OutputStreamWriter;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicLong;
import tiberwick.cef.CefException;

/**
 * The peer's end of the host's line protocol. Commands get ids of this side
 * ("j0", "j1", ...) and wait, bounded, for their response; the host's
 * requests are answered on the reader thread by the request handler. When
 * the host closes its output every pending and later call fails at once.
 */
final class LineChannel {
    /** Answers one request of the host; throws to answer with an error response. */
    interface RequestHandler {
        String answer(String name, String payload);
    }

    private final Writer out;
    private final BufferedReader in;
    private final RequestHandler handler;
    private final Duration timeout;
    private final AtomicLong nextId = new AtomicLong();
    private final Map<String, CompletableFuture<String>> pending = new ConcurrentHashMap<>();
    private final Thread reader;
    private volatile String closedBecause;

    LineChannel(OutputStream toHost, java.io.InputStream fromHost, RequestHandler handler,
            Duration timeout) {
        this.out = new OutputStreamWriter(toHost, StandardCharsets.UTF_8);
        this.in = new BufferedReader(new InputStreamReader(fromHost, StandardCharsets.UTF_8));
        this.handler = handler;
        this.timeout = timeout;
        this.reader = new Thread(this::readLines, "ondrel-host-reader");
        this.reader.setDaemon(true);
    }

    void start() {
        reader.start();
    }

    /** True on the thread that reads the host and calls the frame listeners. */
    boolean onReaderThread() {
        return Thread.currentThread() == reader;
    }

    /** Sends a command and returns its response's payload. */
    String call(String name, String payload) {
        if (onReaderThread()) {
            // Its answer would have to be read by this very thread.
            throw new IllegalStateException(
                    "host calls cannot be made from a frame listener or a view callback");
        }
        String id = "j" + nextId.getAndIncrement();
        CompletableFuture<String> response = new CompletableFuture<>();
        pending.put(id, response);
        try {
            write(":" + id + "|" + name + "|" + payload);
            if (closedBecause != null) {
                throw new CefException(closedBecause);
            }
            return response.get(timeout.toMillis(), TimeUnit.MILLISECONDS);
        } catch (ExecutionException e) {
            throw e.getCause() instanceof CefException cef ? cef
                    : new CefException(name + " failed", e.getCause());
        } catch (TimeoutException e) {
            throw new CefException("the host did not answer " + name + " within " + timeout);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new CefException("interrupted while waiting for " + name);
        } finally {
            pending.remove(id);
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
            close("reading the host failed: " + e.getMessage());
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
        String reply;
        try {
            reply = ">" + id + "|" + handler.answer(name, payload);
        } catch (RuntimeException e) {
            reply = ">!" + id + "|" + String.valueOf(e.getMessage()).replace('\n', ' ');
        }
        write(reply);
    }

    private void close(String why) {
        if (closedBecause == null) {
            closedBecause = why;
        }
        for (CompletableFuture<String> response : pending.values()) {
            response.completeExceptionally(new CefException(closedBecause));
        }
    }

    void awaitReader(Duration limit) throws InterruptedException {
        reader.join(limit.toMillis());
    }
}
