package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import org.junit.jupiter.api.Test;

/** Calls made before the browser exists, and those that come while they are being made. */
class WhenReadyTest {
    private final WhenReady whenReady = new WhenReady();
    private final List<String> made = new CopyOnWriteArrayList<>();

    private Runnable call(String name) {
        return () -> made.add(name);
    }

    @Test
    void callsWaitForTheBrowserAndAreMadeInOrderThenAtOnce() {
        whenReady.run(call("a"));
        whenReady.run(() -> {
            throw new IllegalStateException("refused");
        });
        whenReady.run(call("b"));
        assertEquals(List.of(), made);
        whenReady.open();
        assertEquals(List.of("a", "b"), made);  // A failing call stops none after it.
        whenReady.run(call("c"));
        assertEquals(List.of("a", "b", "c"), made);
        whenReady.open();
        assertEquals(List.of("a", "b", "c"), made);
    }

    @Test
    void aCallFromAnotherThreadWhileTheWaitingOnesAreMadeComesAfterThem() throws Exception {
        whenReady.run(() -> {
            made.add("first");
            Thread other = new Thread(() -> whenReady.run(call("from another thread")));
            other.start();
            try {
                other.join();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            // Another open() meanwhile makes nothing twice.
            whenReady.open();
            made.add("first, done");
        });
        whenReady.run(call("second"));
        whenReady.open();
        assertEquals(List.of("first", "first, done", "second", "from another thread"), made);
    }

    @Test
    void aClosedBrowsersWaitingCallsAreDropped() {
        whenReady.run(call("a"));
        whenReady.drop();
        whenReady.open();
        assertEquals(List.of(), made);
    }
}
