package tiberwick.cef;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;

/**
 * A program run with ondrel's jar with natives and nothing else of ondrel:
 * it starts a runtime without a native folder, shows a page and checks that
 * no process of it uses a file of the build. Arguments: "in" or "out", the
 * build's folder, and maybe "wait", to start only once a line comes on
 * standard input. Prints the folder the natives ran from.
 */
public final class JarAloneProgram {
    private JarAloneProgram() {
    }

    public static void main(String[] args) throws Exception {
        boolean inProcess = args[0].equals("in");
        String build = Path.of(args[1]).toRealPath().toString();
        if (args.length > 2) {
            System.out.println("ready");
            System.out.flush();
            if (System.in.read() < 0) {
                throw new IllegalStateException("no go");
            }
        }
        CefRuntime.Builder builder = CefRuntime.builder();
        try (CefRuntime runtime = (inProcess ? builder.inProcess() : builder).start()) {
            CompletableFuture<Void> blue = new CompletableFuture<>();
            try (Browser browser = runtime.createBrowser(
                    "data:text/html,<body style='margin:0;background:rgb(0,128,255)'>",
                    new SizedView(64, 64), (pixels, width, height) -> {
                        int centre = (height / 2 * width + width / 2) * 4;
                        if (pixels.get(centre) == (byte) 255 && pixels.get(centre + 1) == (byte) 128
                                && pixels.get(centre + 2) == 0) {
                            blue.complete(null);
                        }
                    })) {
                blue.get(60, TimeUnit.SECONDS);
                long pid = inProcess ? ProcessHandle.current().pid() : hostPid();
                List<String> maps = Files.readAllLines(Path.of("/proc/" + pid + "/maps"));
                String exe = Files.readSymbolicLink(Path.of("/proc/" + pid + "/exe")).toString();
                for (String line : maps) {
                    if (line.contains(build)) {
                        throw new IllegalStateException("uses the build's file: " + line);
                    }
                }
                String library = maps.stream().filter(l -> l.endsWith("/libondrel.native-shared.so"))
                        .findFirst().orElseThrow();
                Path natives = Path.of(library.substring(library.indexOf('/'))).getParent();
                if (!inProcess && !Path.of(exe).getParent().equals(natives)) {
                    throw new IllegalStateException("the host runs from " + exe);
                }
                System.out.println("natives " + natives);
            }
        }
    }

    private static long hostPid() {
        return ProcessHandle.current().descendants()
                .filter(p -> p.info().command().orElse("").endsWith("/ondrel.native-standalone"))
                .findFirst().orElseThrow().pid();
    }
}
