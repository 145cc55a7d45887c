package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.channels.Channels;
import java.nio.channels.Pipe;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.Executor;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/** The peer's end of the line protocol, with this test playing the host over real pipes. */
class LineChannelTest {
    private final ExecutorService answering = Executors.newSingleThreadExecutor();
    private final List<String> closed = new CopyOnWriteArrayList<>();
    private final OutputStream hostOut;
    private final BufferedReader hostIn;
    private final LineChannel channel;

    LineChannelTest() throws IOException {
        Pipe toHost = Pipe.open();
        Pipe fromHost = Pipe.open();
        hostOut = Channels.newOutputStream(fromHost.sink());
        hostIn = new BufferedReader(new InputStreamReader(Channels.newInputStream(toHost.source()),
                StandardCharsets.UTF_8));
        channel = new LineChannel(Channels.newOutputStream(toHost.sink()),
                Channels.newInputStream(fromHost.source()), new LineChannel.RequestHandler() {
                    @Override
                    public Executor executorFor(String name) {
                        return answering;
                    }

                    @Override
                    public String answer(String name, String payload) {
                        if (name.equals("fail")) {
                            throw new IllegalStateException("no\nway");
                        }
                        return name + " got " + payload;
                    }
                }, closed::add, Duration.ofSeconds(30));
        channel.start();
    }

    @AfterEach
    void stop() throws Exception {
        hostOut.close();
        channel.awaitEnd(Duration.ofSeconds(10));
        answering.shutdownNow();
    }

    private void hostWrites(String line) throws IOException {
        hostOut.write((line + "\n").getBytes(StandardCharsets.UTF_8));
        hostOut.flush();
    }

    private CompletableFuture<Object> callAsync(String name, String payload) {
        return CompletableFuture.supplyAsync(() -> {
            try {
                return channel.call(name, payload);
            } catch (CefException e) {
                return e;
            }
        });
    }

    @Test
    void commandsGetTheirOwnResponsesAndErrorsThrowTheHostsText() throws Exception {
        CompletableFuture<Object> first = callAsync("one", "a|b");
        assertEquals(":j0|one|a|b", hostIn.readLine());
        CompletableFuture<Object> second = callAsync("two", "");
        assertEquals(":j1|two|", hostIn.readLine());
        hostWrites(">j9|nobody's");    // Unknown ids and stray lines change nothing.
        hostWrites("noise");
        hostWrites(">!j1|no such thing");
        hostWrites(">j0|x|y");
        assertEquals("x|y", first.get(10, TimeUnit.SECONDS));
        assertEquals("no such thing",
                ((CefException) second.get(10, TimeUnit.SECONDS)).getMessage());
    }

    @Test
    void severalCommandsGoInOneWriteAndAnswerInOrder() throws Exception {
        CompletableFuture<List<String>> both = CompletableFuture.supplyAsync(() -> channel.callAll(
                List.of(new String[] {"a", "1"}, new String[] {"b", "2"})));
        assertEquals(":j0|a|1", hostIn.readLine());
        assertEquals(":j1|b|2", hostIn.readLine());
        hostWrites(">j1|second");
        hostWrites(">j0|first");
        assertEquals(List.of("first", "second"), both.get(10, TimeUnit.SECONDS));
    }

    @Test
    void theHostsRequestsAreAnsweredAndAFailureIsAnErrorOnOneLine() throws Exception {
        hostWrites(":5|browser_getViewRect_a|");
        assertEquals(">5|browser_getViewRect_a got ", hostIn.readLine());
        hostWrites(":6|fail|x");
        assertEquals(">!6|no way", hostIn.readLine());
        hostWrites(":7|short");
        assertEquals(">7|short got ", hostIn.readLine());
    }

    @Test
    void whenTheHostClosesItsOutputPendingAndLaterCallsFailAtOnce() throws Exception {
        CompletableFuture<Object> pending = callAsync("waits", "");
        assertEquals(":j0|waits|", hostIn.readLine());
        hostOut.close();
        assertEquals("the host closed its output",
                ((CefException) pending.get(10, TimeUnit.SECONDS)).getMessage());
        assertEquals("the host closed its output",
                assertThrows(CefException.class, () -> channel.call("later", "")).getMessage());
        channel.awaitEnd(Duration.ofSeconds(10));
        assertEquals(List.of("the host closed its output"), closed);
    }
}
