package tiberwick.cef.demo;

import java.util.concurrent.CountDownLatch;
import javafx.application.Platform;
import javafx.scene.Scene;
import javafx.stage.Stage;
import tiberwick.cef.BrowserListener;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.fx.BrowserView;

/**
 * The demo's JavaFX window: a class of its own, loaded only when asked
 * for, since JavaFX may be missing.
 */
final class FxDemoWindow {
    private FxDemoWindow() {
    }

    static void show(CefRuntime runtime, Demo.Options options, CountDownLatch closed) {
        Platform.startup(() -> {
            Stage stage = new Stage();
            stage.setTitle(DemoWindow.windowTitle(options.page()));
            BrowserView view = new BrowserView(runtime, options.url(), new BrowserListener() {
                @Override
                public void onTitleChange(String title) {
                    Platform.runLater(() -> stage.setTitle(DemoWindow.windowTitle(title)));
                }
            });
            stage.setScene(new Scene(view, options.width(), options.height()));
            stage.setOnHidden(e -> closed.countDown());
            stage.show();
        });
    }
}
