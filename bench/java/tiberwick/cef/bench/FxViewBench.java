package tiberwick.cef.bench;

import java.nio.ByteBuffer;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import javafx.application.Platform;
import javafx.scene.Scene;
import javafx.scene.image.PixelFormat;
import javafx.scene.image.WritableImage;
import javafx.stage.Stage;
import javafx.stage.StageStyle;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.fx.BrowserView;

/** Frames the JavaFX node takes, against writing the same bytes into the same image. */
public final class FxViewBench {
    private FxViewBench() {
    }

    public static double[][] measure(CefRuntime runtime, int width, int height, int runs)
            throws Exception {
        CompletableFuture<Void> up = new CompletableFuture<>();
        Platform.startup(() -> up.complete(null));
        up.get(30, TimeUnit.SECONDS);
        ByteBuffer frame = ByteBuffer.allocateDirect(width * height * 4);
        WritableImage target = new WritableImage(width, height);
        PixelFormat<ByteBuffer> format = PixelFormat.getByteBgraPreInstance();
        return ViewBench.measure(runs,
                () -> target.getPixelWriter().setPixels(0, 0, width, height, format, frame,
                        width * 4),
                () -> show(runtime, width, height), () -> ViewBench.framesHandedOver(runtime));
    }

    /** The node on a stage of its own, closed with it. */
    private static AutoCloseable show(CefRuntime runtime, int width, int height) {
        CompletableFuture<Stage> opened = new CompletableFuture<>();
        Platform.runLater(() -> {
            Stage stage = new Stage(StageStyle.UNDECORATED);
            stage.setScene(new Scene(new BrowserView(runtime, "standin:animate?fps=max"), width,
                    height));
            stage.show();
            opened.complete(stage);
        });
        Stage stage = opened.orTimeout(30, TimeUnit.SECONDS).join();
        return () -> Platform.runLater(stage::close);
    }
}
