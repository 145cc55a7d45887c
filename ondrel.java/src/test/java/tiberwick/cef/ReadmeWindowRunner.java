package tiberwick.cef;

import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;

/**
 * Runs a README example that opens a window, then closes the window as its
 * user would, once it shows the page (its black heading on white). The
 * example must then end by itself: the JVM exits when its own code lets it.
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
        java.awt.Robot robot = new java.awt.Robot();
        while (!showsText(robot)) {
            if (System.nanoTime() > deadline) {
                throw new AssertionError(args[0] + " showed no page");
            }
            Thread.sleep(50);
        }
        closeWindows();
    }

    /**
     * Whether a showing window holds the pages' black text on white: a dark
     * and a light pixel. A window not painted yet is all of one grey.
     */
    private static boolean showsText(java.awt.Robot robot) throws Exception {
        for (java.awt.Rectangle bounds : windowBounds()) {
            java.awt.image.BufferedImage shown = robot.createScreenCapture(bounds);
            boolean dark = false;
            boolean light = false;
            for (int y = 0; y < shown.getHeight(); y++) {
                for (int x = 0; x < shown.getWidth(); x++) {
                    java.awt.Color pixel = new java.awt.Color(shown.getRGB(x, y));
                    int brightest = Math.max(pixel.getRed(), Math.max(pixel.getGreen(), pixel.getBlue()));
                    dark |= brightest < 64;
                    light |= Math.min(pixel.getRed(), Math.min(pixel.getGreen(), pixel.getBlue())) > 240;
                }
            }
            if (dark && light) {
                return true;
            }
        }
        return false;
    }

    private static java.util.List<java.awt.Rectangle> windowBounds() throws Exception {
        java.util.List<java.awt.Rectangle> bounds = new java.util.ArrayList<>();
        for (java.awt.Window window : java.awt.Window.getWindows()) {
            if (window.isShowing()) {
                // The content only: a frame's decorations may be dark.
                java.awt.Container content = window instanceof javax.swing.RootPaneContainer root
                        ? root.getContentPane() : window;
                bounds.add(new java.awt.Rectangle(content.getLocationOnScreen(), content.getSize()));
            }
        }
        if (fxRunning()) {
            onFx(() -> {
                for (javafx.stage.Window window : javafx.stage.Window.getWindows()) {
                    if (window.isShowing() && window.getScene() != null) {
                        javafx.scene.Scene scene = window.getScene();
                        bounds.add(new java.awt.Rectangle(
                                (int) (window.getX() + scene.getX()),
                                (int) (window.getY() + scene.getY()),
                                (int) scene.getWidth(), (int) scene.getHeight()));
                    }
                }
                return true;
            });
        }
        return bounds;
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
