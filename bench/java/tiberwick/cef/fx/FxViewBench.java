package tiberwick.cef.fx;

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
import tiberwick.cef.bench.ViewBench;

/** Frames the JavaFX node takes, against writing the same bytes into the same image. */
public final class FxViewBench {
    private FxViewBench() {
    }

    public static double[][] measure(CefRuntime runtime, int width, int height, int runs)
            throws Exception {
        CompletableFuture<Void> up = new CompletableFuture<>();
        Platform.startup(() -> up.complete(null));
        up.get(30, TimeUnit.SECONDS);
        CompletableFuture<Object[]> opened = new CompletableFuture<>();
        Platform.runLater(() -> {
            Stage stage = new Stage(StageStyle.UNDECORATED);
            BrowserView view = new BrowserView(runtime, "standin:animate?fps=max");
            stage.setScene(new Scene(view, width, height));
            stage.show();
            opened.complete(new Object[] {stage, view});
        });
        Object[] window = opened.get(30, TimeUnit.SECONDS);
        BrowserView view = (BrowserView) window[1];
        ByteBuffer frame = ByteBuffer.allocateDirect(width * height * 4);
        WritableImage target = new WritableImage(width, height);
        PixelFormat<ByteBuffer> format = PixelFormat.getByteBgraPreInstance();
        double[][] result = ViewBench.alternate(runs,
                () -> target.getPixelWriter().setPixels(0, 0, width, height, format, frame,
                        width * 4),
                view.frameLock, () -> view.framesTaken);
        Platform.runLater(() -> ((Stage) window[0]).close());
        return result;
    }
}
