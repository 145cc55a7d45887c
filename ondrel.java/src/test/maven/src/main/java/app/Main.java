package app;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import tiberwick.cef.Browser;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.SizedView;

/** Shows a page from the dependency's own natives, out of process or ("in") in process. */
public class Main {
    public static void main(String[] args) throws Exception {
        CefRuntime.Builder builder = CefRuntime.builder();
        if (args[0].equals("in")) {
            builder.inProcess();
        }
        CountDownLatch painted = new CountDownLatch(1);
        try (CefRuntime runtime = builder.start();
             Browser browser = runtime.createBrowser("data:text/html,<h1>Maven</h1>",
                     new SizedView(200, 100), (pixels, width, height) -> painted.countDown())) {
            if (!painted.await(60, TimeUnit.SECONDS)) {
                throw new IllegalStateException("no frame");
            }
            System.out.println("painted " + args[0]);
        }
    }
}
