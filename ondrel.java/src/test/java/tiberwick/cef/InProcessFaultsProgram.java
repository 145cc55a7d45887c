package tiberwick.cef;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

/**
 * A program that runs CEF in its JVM and then does what could end the JVM:
 * "null-checks" makes HotSpot's compiled code take implicit null checks and
 * safepoints, which need the JVM's own SIGSEGV handler; "chromium-dies"
 * kills the stand-in's Chromium, CEF's browser process here, and tries what
 * a program would do next. It prints what it saw, one line each, and ends
 * with "closed" once it closed the runtime. Arguments: the native output
 * folder and the mode.
 */
public final class InProcessFaultsProgram {
    private InProcessFaultsProgram() {
    }

    public static void main(String[] args) throws Exception {
        CompletableFuture<String> told = new CompletableFuture<>();
        BrowserListener listener = new BrowserListener() {
            @Override
            public void onRenderProcessTerminated(TerminationStatus status, int errorCode,
                    String errorText) {
                told.complete(status + " " + errorCode + " " + errorText);
            }
        };
        try (CefRuntime runtime = CefRuntime.inProcess(Path.of(args[0]));
             Browser browser = runtime.newBrowser("data:text/html,<p>up")
                     .view(new SizedView(64, 64)).listener(listener).open()) {
            browser.firstLoad().get(30, TimeUnit.SECONDS);
            if (args[1].equals("null-checks")) {
                System.out.println("null checks taken: " + takeNullChecks());
            } else {
                CompletableFuture<String> waiting = browser.evaluate("new Promise(() => {})");
                ProcessHandle.of(chromiumPid(runtime.extractionDir())).orElseThrow()
                        .destroyForcibly();
                System.out.println("told: " + told.get(30, TimeUnit.SECONDS));
                System.out.println("waiting: " + outcome(waiting));
                System.out.println("evaluate: " + outcome(browser.evaluate("1 + 1")));
                System.out.println("load: " + outcome(browser.loadUrl("data:text/html,again")));
                System.out.println("cookies: " + outcome(runtime.cookies().get("https://app.test/")));
                Path pdf = Files.createTempFile("faults", ".pdf");
                try {
                    System.out.println("pdf: " + outcome(browser.printToPdf(pdf)));
                } finally {
                    Files.deleteIfExists(pdf);
                }
                try (Browser another = runtime.newBrowser("data:text/html,another")
                        .view(new SizedView(64, 64)).open()) {
                    System.out.println("open: " + another.isReady());
                } catch (CefException e) {
                    System.out.println("open: " + e.getMessage());
                }
            }
        }
        System.out.println("closed");
    }

    /** Compiled code meets nulls often, with collections (safepoints) between. */
    private static long takeNullChecks() {
        long taken = 0;
        for (int round = 0; round < 20; round++) {
            long sum = 0;
            for (int i = 0; i < 200_000; i++) {
                sum += lengthOf("warm");
            }
            for (int i = 0; i < 1_000; i++) {
                try {
                    sum += lengthOf(null);
                } catch (NullPointerException e) {
                    taken++;
                }
            }
            System.gc();
            if (sum < 0) {
                throw new AssertionError();
            }
        }
        return taken;
    }

    private static int lengthOf(String text) {
        return text.length();
    }

    /** The pid in the stand-in's "Chromium started through ... (pid N, ..." line. */
    private static long chromiumPid(Path extractionDir) throws Exception {
        for (String line : Files.readAllLines(DebugLog.of(extractionDir))) {
            int at = line.indexOf("Chromium started through");
            if (at >= 0) {
                int pid = line.indexOf("(pid ", at) + 5;
                return Long.parseLong(line.substring(pid, line.indexOf(',', pid)));
            }
        }
        throw new AssertionError("Chromium did not start");
    }

    private static String outcome(Future<?> future) throws InterruptedException {
        try {
            return "completed " + future.get(10, TimeUnit.SECONDS);
        } catch (ExecutionException e) {
            return e.getCause().getClass().getSimpleName() + ": " + e.getCause().getMessage();
        } catch (TimeoutException e) {
            return "still waiting";
        }
    }
}
