package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/** A page whose renderer process dies, whichever way the runtime runs. */
abstract class RenderProcessContract extends CertificateContract {

    /** The process CEF runs in. */
    abstract ProcessHandle nativeProcess();

    /** Chromium's renderer processes under the runtime's process. */
    private List<ProcessHandle> renderers() {
        return nativeProcess().descendants().filter(p -> {
            try {
                String line = new String(Files.readAllBytes(Path.of("/proc", Long.toString(
                        p.pid()), "cmdline")), StandardCharsets.UTF_8);
                return line.contains("--type=renderer") && line.contains("--renderer-client-id");
            } catch (IOException e) {
                return false;  // Gone meanwhile.
            }
        }).toList();
    }

    @Test
    void aKilledRendererIsToldAndTheReloadedPageComesBack() throws Exception {
        CompletableFuture<String> told = new CompletableFuture<>();
        CompletableFuture<Integer> reloaded = new CompletableFuture<>();
        BrowserListener listener = new BrowserListener() {
            @Override
            public void onRenderProcessTerminated(TerminationStatus status, int errorCode,
                    String errorText) {
                // CEF's text is what Chrome's "Aw, Snap!" page shows: on Linux the signal's number.
                told.complete(status + " " + errorCode + " " + errorText);
            }

            @Override
            public void onLoadEnd(int httpStatusCode) {
                if (told.isDone()) {
                    reloaded.complete(httpStatusCode);
                }
            }
        };
        try (Browser browser = runtime().newBrowser("data:text/html,<title>alive</title>")
                .view(new SizedView(100, 100)).listener(listener).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            assertEquals("2", browser.evaluate("1 + 1").get(20, TimeUnit.SECONDS));
            CompletableFuture<String> waiting = browser.evaluate("new Promise(() => {})");
            List<ProcessHandle> renderers = renderers();
            assertFalse(renderers.isEmpty(), "no renderer process found");
            renderers.forEach(ProcessHandle::destroyForcibly);

            assertEquals("PROCESS_WAS_KILLED 9 9", told.get(20, TimeUnit.SECONDS));
            // What waited for the page fails at once with the reason, and so does what
            // is asked before a load brings a renderer back.
            String reason = "the page's renderer process ended: killed, error code 9";
            for (CompletableFuture<String> evaluation : List.of(waiting,
                    browser.evaluate("1 + 1"))) {
                ExecutionException failed = assertThrows(ExecutionException.class,
                        () -> evaluation.get(5, TimeUnit.SECONDS));
                assertInstanceOf(CefException.class, failed.getCause());
                assertEquals(reason, failed.getCause().getMessage());
            }
            browser.reload(false);
            // A new renderer shows the page again and runs its script.
            reloaded.get(20, TimeUnit.SECONDS);
            assertEquals("\"alive\"", browser.evaluate("document.title").get(20, TimeUnit.SECONDS));
        }
    }
}
