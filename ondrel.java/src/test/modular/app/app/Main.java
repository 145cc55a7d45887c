package app;

import tiberwick.cef.Browser;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.SizedView;

/**
 * A program of its own module, with ondrel's jar with natives on the module
 * path and no JavaFX: the natives come out of the named module.
 */
public class Main {
    public static void main(String[] args) throws Exception {
        try (CefRuntime runtime = CefRuntime.builder().inProcess().start();
                Browser browser = runtime.createBrowser("data:text/html,<title>modular</title>",
                        new SizedView(100, 100), (pixels, width, height) -> { })) {
            System.out.println("loaded " + browser.firstLoad().get().httpStatusCode());
        }
        // The JNI library's classes are the module's own.
        System.out.println("jni exported: " + Main.class.getModule().getLayer()
                .findModule("tiberwick.cef").orElseThrow()
                .isExported("tiberwick.cef.jni"));
    }
}
