package tiberwick.cef;

import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;

/**
 * Runs a README example that opens a window, then closes the window as its
 * user would, once it has shown for a while. The example must then end by
 * itself: the JVM exits when its own code lets it.
 * Argument: the example's class name.
 */
public final class ReadmeWindowRunner {
    private ReadmeWindowRunner() {
    }

    public static void main(String[] args) throws Exception {
        Class.forName(args[0]).getMethod("main", String[].class)
                .invoke(null, (Object) new String[0]);
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(30);
        while (!showing()) {
            if (System.nanoTime() > deadline) {
                throw new AssertionError(args[0] + " showed no window");
            }
            Thread.sleep(50);
        }
        Thread.sleep(3000);
        closeWindows();
    }

    private static boolean showing() throws Exception {
        for (java.awt.Window window : java.awt.Window.getWindows()) {
            if (window.isShowing()) {
                return true;
            }
        }
        return fxRunning() && onFx(() -> javafx.stage.Window.getWindows().stream()
                .anyMatch(javafx.stage.Window::isShowing));
    }

    private static void closeWindows() throws Exception {
        javax.swing.SwingUtilities.invokeAndWait(() -> {
            for (java.awt.Window window : java.awt.Window.getWindows()) {
                window.dispatchEvent(new java.awt.event.WindowEvent(window,
                        java.awt.event.WindowEvent.WINDOW_CLOSING));
            }
        });
        if (fxRunning()) {
            onFx(() -> {
                for (javafx.stage.Window window : javafx.stage.Window.getWindows()
                        .toArray(new javafx.stage.Window[0])) {
                    window.hide();
                }
                return true;
            });
        }
    }

    private static boolean fxRunning() {
        return Thread.getAllStackTraces().keySet().stream()
                .anyMatch(t -> t.getName().equals("JavaFX Application Thread"));
    }

    private static boolean onFx(java.util.concurrent.Callable<Boolean> work) throws Exception {
        CompletableFuture<Boolean> result = new CompletableFuture<>();
        javafx.application.Platform.runLater(() -> {
            try {
                result.complete(work.call());
            } catch (Exception e) {
                result.completeExceptionally(e);
            }
        });
        return result.get(10, TimeUnit.SECONDS);
    }
}
