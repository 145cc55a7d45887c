package tiberwick.cef;

import java.nio.file.Path;
import java.util.concurrent.CountDownLatch;

/**
 * A program that opens a runtime and a browser on a real page, prints its
 * extraction directory and the id of the process CEF runs in, and ends
 * without closing anything; with "wait" it then waits to be killed.
 * Arguments: the native output folder, "in" or "out", and maybe "wait".
 */
public final class ForgetfulProgram {
    private ForgetfulProgram() {
    }

    public static void main(String[] args) throws Exception {
        Path natives = Path.of(args[0]);
        CefRuntime runtime = args[1].equals("in") ? CefRuntime.inProcess(natives)
                : CefRuntime.outOfProcess(natives);
        CountDownLatch painted = new CountDownLatch(1);
        runtime.createBrowser("data:text/html,<p>forgotten", new SizedView(32, 32),
                (pixels, width, height) -> painted.countDown());
        painted.await();
        System.out.println(runtime.extractionDir());
        System.out.println(runtime instanceof OutOfProcessRuntime host ? host.process().pid()
                : ProcessHandle.current().pid());
        System.out.flush();
        if (args.length > 2) {
            Thread.sleep(Long.MAX_VALUE);
        }
    }
}
