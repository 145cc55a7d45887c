package tiberwick.cef;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * A program that starts a runtime as its arguments ask, loads pages and
 * prints what each shows. Arguments: the native output folder, "in" or
 * "out", then the builder's settings as name=value (profile, userAgent,
 * locale, acceptLanguages, logSeverity, proxy, bypass, remoteDebuggingPort),
 * the flags "hold" (keep running until the input ends) and "retry" (after a
 * refused start, start again asking for nothing), "auth=user:password" (the
 * answer to every request for credentials, each printed as "auth " and the
 * request), then the URLs.
 *
 * <p>Prints "started", then "page " and each page's text, then "log info=" and
 * "verbose=" with whether CEF's log holds INFO and verbose lines; or
 * "refused " and why.
 */
public final class SettingsProgram {
    private SettingsProgram() {
    }

    public static void main(String[] args) throws Exception {
        CefRuntime.Builder builder = CefRuntime.builder().nativeDir(Path.of(args[0]));
        if (args[1].equals("in")) {
            builder.inProcess();
        }
        boolean hold = false;
        boolean retry = false;
        String proxy = null;
        String auth = null;
        String[] bypass = {};
        List<String> urls = new ArrayList<>();
        for (int i = 2; i < args.length; i++) {
            String arg = args[i];
            int equals = arg.indexOf('=');
            String name = equals < 0 ? arg : arg.substring(0, equals);
            String value = arg.substring(equals + 1);
            switch (name) {
                case "profile" -> builder.profile(Path.of(value));
                case "userAgent" -> builder.userAgent(value);
                case "locale" -> builder.locale(value);
                case "acceptLanguages" -> builder.acceptLanguages(value.split(","));
                case "logSeverity" -> builder.logSeverity(LogSeverity.valueOf(value));
                case "proxy" -> proxy = value;
                case "bypass" -> bypass = value.split(" ");
                case "remoteDebuggingPort" -> builder.remoteDebuggingPort(Integer.parseInt(value));
                case "hold" -> hold = true;
                case "retry" -> retry = true;
                case "auth" -> auth = value;
                default -> urls.add(arg);
            }
        }
        if (proxy != null) {
            builder.proxy(proxy, bypass);
        }
        CefRuntime started;
        try {
            started = builder.start();
        } catch (CefException refused) {
            System.out.println("refused " + refused.getMessage());
            if (!retry) {
                return;
            }
            CefRuntime.Builder plain = CefRuntime.builder().nativeDir(Path.of(args[0]));
            started = (args[1].equals("in") ? plain.inProcess() : plain).start();
        }
        try (CefRuntime runtime = started; Browser browser = runtime.createBrowser("about:blank",
                new SizedView(200, 100), (pixels, width, height) -> { })) {
            System.out.println("started");
            browser.firstLoad().get(30, TimeUnit.SECONDS);
            if (auth != null) {
                String[] credentials = auth.split(":", 2);
                browser.onAuthRequest(request -> {
                    System.out.println("auth " + request);
                    request.continueWith(credentials[0], credentials[1]);
                });
            }
            for (String url : urls) {
                browser.loadUrl(url).get(30, TimeUnit.SECONDS);
                System.out.println("page " + browser.evaluate("document.body.innerText")
                        .get(30, TimeUnit.SECONDS));
            }
            System.out.println("log " + logHolds(runtime.extractionDir()));
            System.out.flush();
            if (hold) {
                System.in.transferTo(java.io.OutputStream.nullOutputStream());
            }
        }
    }

    private static String logHolds(Path extractionDir) throws IOException {
        Path log = extractionDir.resolve("debug.log");
        String text = Files.exists(log) ? Files.readString(log) : "";
        return "info=" + text.contains("CEF initialized") + " verbose=" + text.contains(":VERBOSE1:");
    }
}
