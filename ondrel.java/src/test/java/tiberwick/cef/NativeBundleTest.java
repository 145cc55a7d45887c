package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.HexFormat;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Callable;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The natives' extraction, on a small bundle of its own. */
class NativeBundleTest {
    @TempDir
    Path cache;

    /** A bundle of "tool" (755) and "locales/en.pak" (644) that counts the files it hands out. */
    private static final class Fixture implements NativeBundle.Resources {
        final Map<String, byte[]> files = new LinkedHashMap<>();
        final AtomicInteger opened = new AtomicInteger();

        Fixture() throws Exception {
            this("tool");
        }

        Fixture(String toolPath) throws Exception {
            byte[] tool = "#!/bin/sh\necho tool\n".getBytes(StandardCharsets.UTF_8);
            byte[] pak = new byte[100_000];
            for (int i = 0; i < pak.length; i++) {
                pak[i] = (byte) i;
            }
            files.put("natives/" + toolPath, tool);
            files.put("natives/locales/en.pak", pak);
            String lines = line("755", toolPath, tool) + line("644", "locales/en.pak", pak);
            String id = HexFormat.of().formatHex(MessageDigest.getInstance("SHA-256")
                    .digest(lines.getBytes(StandardCharsets.UTF_8))).substring(0, 32);
            files.put(NativeBundle.INDEX, (id + "\n" + lines).getBytes(StandardCharsets.UTF_8));
        }

        private static String line(String mode, String path, byte[] content) throws Exception {
            String sum = HexFormat.of().formatHex(MessageDigest.getInstance("SHA-256").digest(content));
            return mode + " " + content.length + " " + sum + " " + path + "\n";
        }

        @Override
        public java.io.InputStream open(String name) {
            byte[] file = files.get(name);
            if (file == null) {
                return null;
            }
            if (!name.equals(NativeBundle.INDEX)) {
                opened.incrementAndGet();
            }
            return new ByteArrayInputStream(file);
        }

        NativeBundle bundle() throws IOException {
            return NativeBundle.of(this).orElseThrow();
        }
    }

    private static void assertIntactCopy(Fixture fixture, Path folder) throws IOException {
        assertArrayEquals(fixture.files.get("natives/tool"), Files.readAllBytes(folder.resolve("tool")));
        assertArrayEquals(fixture.files.get("natives/locales/en.pak"),
                Files.readAllBytes(folder.resolve("locales/en.pak")));
        assertEquals("rwxr-xr-x", PosixFilePermissions.toString(
                Files.getPosixFilePermissions(folder.resolve("tool"))));
        assertEquals("rw-r--r--", PosixFilePermissions.toString(
                Files.getPosixFilePermissions(folder.resolve("locales/en.pak"))));
    }

    private List<String> cacheEntries() throws IOException {
        try (var entries = Files.list(cache)) {
            return entries.map(e -> e.getFileName().toString()).sorted().toList();
        }
    }

    @Test
    void extractsOnceWithModesAndFoldersAndReusesTheCopy() throws Exception {
        Fixture fixture = new Fixture();
        NativeBundle bundle = fixture.bundle();
        Path folder = bundle.extractUnder(cache);
        assertEquals(cache.resolve(bundle.id()), folder);
        assertIntactCopy(fixture, folder);
        assertEquals(2, fixture.opened.get());

        assertEquals(folder, fixture.bundle().extractUnder(cache));
        assertEquals(2, fixture.opened.get(), "extracted again");
        assertEquals(List.of(bundle.id(), bundle.id() + ".lock"), cacheEntries());
        assertFalse(NativeBundle.of(name -> null).isPresent(), "a jar of classes alone has no natives");
    }

    @Test
    void aDamagedOrPartlyWrittenCopyIsReplaced() throws Exception {
        Map<String, Callable<Void>> damages = new LinkedHashMap<>();
        Fixture fixture = new Fixture();
        Path folder = cache.resolve(fixture.bundle().id());
        damages.put("a file cut short", () -> {
            Files.write(folder.resolve("locales/en.pak"), new byte[10]);
            return null;
        });
        damages.put("a file changed in place", () -> {
            byte[] same = Files.readAllBytes(folder.resolve("tool"));
            same[0] = 'X';
            Files.write(folder.resolve("tool"), same);
            return null;
        });
        damages.put("a file's mode lost", () -> {
            Files.setPosixFilePermissions(folder.resolve("tool"),
                    PosixFilePermissions.fromString("rw-r--r--"));
            return null;
        });
        damages.put("a file gone", () -> {
            Files.delete(folder.resolve("tool"));
            return null;
        });
        damages.put("never finished", () -> {
            Files.delete(folder.resolve(".complete"));
            return null;
        });
        damages.put("a stray folder in a file's place", () -> {
            Files.delete(folder.resolve("tool"));
            Files.createDirectory(folder.resolve("tool"));
            return null;
        });
        for (Map.Entry<String, Callable<Void>> damage : damages.entrySet()) {
            fixture.bundle().extractUnder(cache);
            damage.getValue().call();
            // What a JVM killed while extracting leaves.
            Files.createDirectories(cache.resolve(fixture.bundle().id() + ".partial-123/locales"));
            int before = fixture.opened.get();
            assertEquals(folder, fixture.bundle().extractUnder(cache), damage.getKey());
            assertEquals(before + 2, fixture.opened.get(), damage.getKey() + ": not replaced");
            assertIntactCopy(fixture, folder);
            assertEquals(List.of(fixture.bundle().id(), fixture.bundle().id() + ".lock"),
                    cacheEntries(), damage.getKey());
        }
    }

    @Test
    void aCopyOthersCouldChangeIsNeitherUsedNorMade() throws Exception {
        Fixture fixture = new Fixture();
        Path folder = fixture.bundle().extractUnder(cache);
        // A copy that others may write to is replaced by one they may not.
        Files.setPosixFilePermissions(folder.resolve("locales"),
                PosixFilePermissions.fromString("rwxrwxr-x"));
        int before = fixture.opened.get();
        fixture.bundle().extractUnder(cache);
        assertEquals(before + 2, fixture.opened.get(), "a copy others may change was used");
        assertEquals("rwxr-xr-x", PosixFilePermissions.toString(
                Files.getPosixFilePermissions(folder.resolve("locales"))));

        // The user's own cache that others may write to is made private.
        Path own = Files.createDirectory(cache.resolve("own"));
        Files.setPosixFilePermissions(own, PosixFilePermissions.fromString("rwxrwxrwx"));
        assertIntactCopy(fixture, fixture.bundle().extractUnder(own));
        assertEquals("rwxr-xr-x", PosixFilePermissions.toString(Files.getPosixFilePermissions(own)));

        // A folder above it that anyone may write to, without the sticky bit, is refused.
        Path open = Files.createDirectory(cache.resolve("open"));
        Files.setPosixFilePermissions(open, PosixFilePermissions.fromString("rwxrwxrwx"));
        IOException refused = assertThrows(IOException.class,
                () -> fixture.bundle().extractUnder(open.resolve("cache")));
        assertEquals("cannot extract ondrel's natives into " + open.resolve("cache") + ": others could"
                + " replace " + open.resolve("cache") + " through " + open + ", which anyone may"
                + " write to; CefRuntime.Builder.nativeCache(...) names another folder",
                refused.getMessage());
        try (var entries = Files.list(open.resolve("cache"))) {
            assertEquals(0, entries.count());
        }
        // The sticky bit keeps others from replacing what is not theirs.
        Files.setAttribute(open, "unix:mode", 01777);
        assertIntactCopy(fixture, fixture.bundle().extractUnder(open.resolve("cache")));
    }

    @Test
    void copiesAndCachesOfAnotherUserAreNotTrusted() throws Exception {
        // Only root can give a file away.
        assumeTrue((Integer) Files.getAttribute(cache, "unix:uid") == 0, "not root");
        int another = 12345;
        Fixture fixture = new Fixture();
        Path folder = fixture.bundle().extractUnder(cache);
        Files.setAttribute(folder.resolve("locales/en.pak"), "unix:uid", another);
        int before = fixture.opened.get();
        fixture.bundle().extractUnder(cache);
        assertEquals(before + 2, fixture.opened.get(), "another user's file was used");
        assertEquals(0, Files.getAttribute(folder.resolve("locales/en.pak"), "unix:uid"));

        Path theirs = Files.createDirectory(cache.resolve("theirs"));
        Files.setAttribute(theirs, "unix:uid", another);
        IOException refused = assertThrows(IOException.class, () -> fixture.bundle().extractUnder(theirs));
        assertEquals("cannot extract ondrel's natives into " + theirs + ": " + theirs + " belongs to"
                + " another user, who could change what runs from it;"
                + " CefRuntime.Builder.nativeCache(...) names another folder", refused.getMessage());

        Path above = Files.createDirectory(cache.resolve("above"));
        Files.setAttribute(above, "unix:uid", another);
        IOException through = assertThrows(IOException.class,
                () -> fixture.bundle().extractUnder(above.resolve("mine")));
        assertTrue(through.getMessage().contains(": others could replace " + above.resolve("mine")
                + " through " + above + ", which belongs to another user;"), through.getMessage());
    }

    @Test
    void threadsExtractingAtOnceShareOneCopy() throws Exception {
        Fixture fixture = new Fixture();
        int threads = 8;
        CyclicBarrier atOnce = new CyclicBarrier(threads);
        ExecutorService pool = Executors.newFixedThreadPool(threads);
        try {
            List<Future<Path>> folders = new ArrayList<>();
            for (int i = 0; i < threads; i++) {
                folders.add(pool.submit(() -> {
                    NativeBundle bundle = fixture.bundle();
                    atOnce.await(30, TimeUnit.SECONDS);
                    return bundle.extractUnder(cache);
                }));
            }
            for (Future<Path> folder : folders) {
                assertIntactCopy(fixture, folder.get(30, TimeUnit.SECONDS));
            }
        } finally {
            pool.shutdownNow();
        }
        assertEquals(2, fixture.opened.get());
    }

    @Test
    void whatCannotBeExtractedIsAClearErrorAndLeavesNothing() throws Exception {
        Path file = Files.writeString(cache.resolve("a-file"), "in the way");
        IOException notAFolder = assertThrows(IOException.class,
                () -> new Fixture().bundle().extractUnder(file.resolve("natives")));
        assertTrue(notAFolder.getMessage().startsWith("cannot extract ondrel's natives into "
                + file.resolve("natives") + ": "), notAFolder.getMessage());
        assertTrue(notAFolder.getMessage().endsWith(
                "; CefRuntime.Builder.nativeCache(...) names another folder"), notAFolder.getMessage());
        // The why is said, not just the path again: where Java gives only the
        // exception's class (ENOENT making a folder in /proc), its meaning.
        for (String[] place : new String[][] {{"/proc/ondrel", "/proc/ondrel: no such file or folder"},
                {file.resolve("natives").toString(), file.resolve("natives") + ": Not a directory"}}) {
            IOException refused = assertThrows(IOException.class,
                    () -> new Fixture().bundle().extractUnder(Path.of(place[0])));
            assertEquals("cannot extract ondrel's natives into " + place[0] + ": " + place[1]
                    + "; CefRuntime.Builder.nativeCache(...) names another folder", refused.getMessage());
        }

        Fixture damaged = new Fixture();
        damaged.files.get("natives/locales/en.pak")[500] ^= 1;
        Path target = cache.resolve("damaged");
        IOException bad = assertThrows(NativeBundle.DamagedJarException.class,
                () -> damaged.bundle().extractUnder(target));
        assertEquals("ondrel's jar is damaged: its natives/locales/en.pak is damaged",
                bad.getMessage());
        try (var entries = Files.list(target)) {
            assertEquals(List.of(damaged.bundle().id() + ".lock"),
                    entries.map(e -> e.getFileName().toString()).toList());
        }

        String id = "0123456789abcdef0123456789abcdef\n";
        Map<String, String> indexes = new LinkedHashMap<>();
        indexes.put("", "does not start with its content's name");
        indexes.put("755 3 abc tool\n", "does not start with its content's name");
        indexes.put(id, "lists no files");
        indexes.put(id + "7z5 3 abc tool\n", "has a bad line: \"7z5 3 abc tool\"");
        indexes.put(id + "755 3 abc /bin/tool\n", "names a file outside its folder: /bin/tool");
        indexes.put(id + "755 3 abc a/../../tool\n", "names a file outside its folder: a/../../tool");
        indexes.put(id + "644 3 abc .complete\n", "names .complete, the copy's own marker");
        indexes.put(id + "755 3 abc tool\n644 3 abc ./tool\n", "names ./tool twice");
        for (Map.Entry<String, String> index : indexes.entrySet()) {
            IOException broken = assertThrows(NativeBundle.DamagedJarException.class,
                    () -> NativeBundle.of(name -> name.equals(NativeBundle.INDEX)
                            ? new ByteArrayInputStream(index.getKey().getBytes(StandardCharsets.UTF_8))
                            : null));
            assertEquals("ondrel's jar is damaged: its natives/index " + index.getValue(),
                    broken.getMessage());
        }

    }
}
