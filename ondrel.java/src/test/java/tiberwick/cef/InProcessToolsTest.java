package tiberwick.cef;

import java.io.IOException;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;

/** Downloads, file dialogs, context menus, editing, finding and PDFs in this JVM. */
class InProcessToolsTest extends DownloadContract {
    private static CefRuntime runtime;

    @BeforeAll
    static void start() throws IOException {
        runtime = CefRuntime.inProcess(FrameQueue.outputDir());
    }

    @AfterAll
    static void stop() {
        runtime.close();
    }

    @Override
    CefRuntime runtime() {
        return runtime;
    }
}
