package net.vizuvuduvizudovare.Marivelle;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.StringReader;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryIteratorException;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.time.Duration;
import java.time.Instant;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Locale;
import java.util.stream.Stream;

// Stand-in for the host activity: loads libhotel, runs the game on the virtual
// clock through the headless driver's script language, and answers the game's
// requests the way the real host would. `host JSON` lines go in through
// CPPNativeCallHandler, like every answer. It has no window, so no banner is
// drawn; its report stands for one placed as AndroidNDKHelper says (the
// window, hotel-desktop, draws its stand-in strip there). "savePhoto" copies the picture
// into a gallery folder (`--gallery DIR`; default the pictures folder's
// "Hotel") under a new name each time.
//
//   java -Djava.library.path=BUILD -cp BUILD/java net.vizuvuduvizudovare.Marivelle.DesktopHost
//        [--script FILE] [--banner-px N] [--no-answers] [--gallery DIR] [driver options...]
public final class DesktopHost implements AndroidNDKHelper.Listener, AndroidNDKHelper.PhotoSaver {
    static final double BANNER_DELAY = 1.0;        // "loadAdMobBanner" -> banner height report, as hotel-desktop
    static final double INTERSTITIAL_DELAY = 3.0;  // "loadAdMobInterstitial" -> "onCloseReturn"

    private static final class Answer {
        final double due;
        final String envelope;
        Answer(double due, String envelope) { this.due = due; this.envelope = envelope; }
    }

    private final int bannerPx;
    private final boolean answers;
    private final List<Answer> pending = new ArrayList<>();
    private final List<String> received = new ArrayList<>();
    private final List<Path> saved = new ArrayList<>();
    private Path gallery = defaultGallery();
    private Path writable;            // the game's writable directory
    private boolean ownsWritable;     // made here, removed at the end

    public DesktopHost(int bannerPx, boolean answers) {
        this.bannerPx = bannerPx;
        this.answers = answers;
    }

    // Every envelope the game has sent, in order.
    public List<String> received() { return received; }
    // Every photo put into the gallery, in order.
    public List<Path> saved() { return saved; }
    public void setGallery(Path dir) { gallery = dir; }

    // $XDG_PICTURES_DIR, else ~/Pictures; in its "Hotel" folder.
    static Path defaultGallery() {
        String pictures = System.getenv("XDG_PICTURES_DIR");
        Path base = pictures != null && !pictures.isEmpty() ? Paths.get(pictures)
                                                            : Paths.get(System.getProperty("user.home"), "Pictures");
        return base.resolve("Hotel");
    }

    public static void loadLibrary() { System.loadLibrary("hotel"); }

    public boolean start(String[] driverArgs) {
        // The photo is read from the game's writable directory: make sure it is one this host knows.
        List<String> args = new ArrayList<>(Arrays.asList(driverArgs));
        int at = args.indexOf("--writable");
        try {
            if (at >= 0 && at + 1 < args.size()) {
                writable = Paths.get(args.get(at + 1)).toAbsolutePath();
            } else {
                writable = Files.createTempDirectory("hotel-java-");
                ownsWritable = true;
                args.add("--writable");
                args.add(writable.toString());
            }
        } catch (IOException e) {
            System.err.println("hotel: no writable directory: " + e);
            return false;
        }
        AndroidNDKHelper.setListener(this);
        AndroidNDKHelper.setPhotoSaver(this);
        // As the Android app does; a --lang among the options still wins.
        AndroidNDKHelper.nativeSetLanguage(Locale.getDefault().toLanguageTag());
        return AndroidNDKHelper.nativeStart(args.toArray(new String[0]));
    }

    // Temporary copies in the gallery start so (the native hosts' too); one
    // older than STALE_AFTER was left by a save that was killed.
    static final String TEMP_PREFIX = ".hotel-photo-";
    static final Duration STALE_AFTER = Duration.ofMinutes(10);

    // Only ours, only plain files, only old ones: another save may be writing a fresh one.
    static void sweepStale(Path dir) {
        Instant before = Instant.now().minus(STALE_AFTER);
        try (DirectoryStream<Path> all = Files.newDirectoryStream(dir, TEMP_PREFIX + "*")) {
            for (Path p : all) {
                try {
                    BasicFileAttributes a = Files.readAttributes(p, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
                    if (a.isRegularFile() && a.lastModifiedTime().toInstant().isBefore(before) && Files.deleteIfExists(p))
                        System.err.println("gallery: removed " + p + ", left by an earlier save");
                } catch (IOException gone) {
                    // taken by another save's sweep
                }
            }
        } catch (IOException | DirectoryIteratorException e) {
            System.err.println("gallery: cannot look for stale copies in " + dir + ": " + e);
        }
    }

    // Complete under a temporary name in the gallery first, then linked to the
    // first free "hotel-NNNN.png": a link never replaces a file already there.
    @Override
    public void savePhoto(String pictureName) {
        Path picture = writable.resolve(pictureName);
        Path tmp = null;
        try {
            Files.createDirectories(gallery);
            sweepStale(gallery);
            tmp = Files.createTempFile(gallery, TEMP_PREFIX, ".tmp");
            Files.copy(picture, tmp, StandardCopyOption.REPLACE_EXISTING);
            for (int n = 1; n < 100000; ++n) {
                Path target = gallery.resolve(String.format("hotel-%04d.png", n));
                try {
                    Files.createLink(target, tmp);
                    saved.add(target);
                    System.err.println("gallery: photo saved as " + target);
                    return;
                } catch (FileAlreadyExistsException taken) {
                    // the next number
                }
            }
            System.err.println("gallery: no free name in " + gallery);
        } catch (IOException | UnsupportedOperationException e) {
            System.err.println("gallery: cannot save " + picture + " into " + gallery + ": " + e);
        } finally {
            if (tmp != null) {
                try {
                    Files.deleteIfExists(tmp);
                } catch (IOException ignored) {
                    // a stray temporary file is only clutter
                }
            }
        }
    }

    @Override
    public void onMessage(String envelope) {
        received.add(envelope);
        if (!answers) return;
        String name = AndroidNDKHelper.messageName(envelope);
        if (name == null) return;
        double now = AndroidNDKHelper.nativeTime();
        switch (name) {
        case "loadAdMobBanner":
            pending.add(new Answer(now + BANNER_DELAY,
                "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"" + bannerPx + "\"}}"));
            break;
        case "loadAdMobInterstitial":
            pending.add(new Answer(now + INTERSTITIAL_DELAY, "{\"calling_method_name\":\"onCloseReturn\"}"));
            break;
        default:
            break;
        }
    }

    // Answers whose time has come, oldest first; an answer may queue others.
    private void deliverDue() {
        double now = AndroidNDKHelper.nativeTime() + 1e-9;
        while (true) {
            Answer next = null;
            for (Answer a : pending) if (a.due <= now) { next = a; break; }
            if (next == null) return;
            pending.remove(next);
            AndroidNDKHelper.CPPNativeCallHandler(next.envelope);
        }
    }

    // The runner's space: the same six characters it trims and splits on
    // (String.trim would also take every other control character).
    private static String strip(String s) { return s.replaceAll("^\\s+|\\s+$", ""); }

    public boolean runLine(String raw) {
        String line = strip(raw);
        String[] words = line.split("\\s+", 2);
        if (words[0].equals("host") && words.length == 2) {
            AndroidNDKHelper.CPPNativeCallHandler(strip(words[1]));
            return true;
        }
        if (words[0].equals("wait") && words.length == 2) {
            Double s = parseSeconds(words[1]);
            // Beyond the runner's limit the runner rejects the line, saying why.
            if (s != null && s <= MAX_WAIT) {
                long frames = Math.round(s * 60);
                for (long i = 0; i < frames && !AndroidNDKHelper.nativeEnded(); ++i) {
                    AndroidNDKHelper.nativeFrame();
                    deliverDue();
                }
                return true;
            }
        }
        // Everything else (and anything malformed) is the runner's to run or reject.
        boolean ok = AndroidNDKHelper.nativeRunLine(raw);
        deliverDue();
        return ok;
    }

    // Plain decimals only; other spellings go to the runner, which waits without answering.
    private static Double parseSeconds(String w) {
        String s = strip(w.split("#", 2)[0]);
        return s.matches("\\d+(\\.\\d*)?|\\.\\d+") ? Double.valueOf(s) : null;
    }

    public void runScript(BufferedReader in) throws IOException {
        for (String line; !AndroidNDKHelper.nativeEnded() && (line = in.readLine()) != null;) runLine(line);
    }

    public int finish() {
        int status = AndroidNDKHelper.nativeFinish();
        AndroidNDKHelper.setListener(null);
        AndroidNDKHelper.setPhotoSaver(null);
        if (ownsWritable) {
            try (Stream<Path> all = Files.walk(writable)) {
                all.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            } catch (IOException ignored) {
                // a temporary directory left behind
            }
        }
        return status;
    }

    static final int MAX_BANNER_PX = 10000;
    static final double MAX_WAIT = 3600;   // virtual seconds in one wait, as the runner allows

    // A bad command line or script ends here, before the game launches: one
    // line on standard error, status 2, as the driver does.
    private static void refuse(String why) {
        System.err.println("DesktopHost: " + why);
        System.exit(2);
    }

    // The whole script, decoded strictly: bad UTF-8 is refused, not replaced.
    private static String readScript(String script) {
        byte[] bytes;
        try {
            if (script == null || script.equals("-")) {
                try (InputStream in = System.in) { bytes = in.readAllBytes(); }
            } else {
                bytes = Files.readAllBytes(Paths.get(script));
            }
        } catch (java.nio.file.NoSuchFileException e) {
            refuse("cannot read the script " + script + ": no such file");
            return null;
        } catch (IOException | RuntimeException e) {
            refuse("cannot read the script " + script + ": " + (e.getMessage() == null ? "unreadable" : e.getMessage()));
            return null;
        }
        try {
            return StandardCharsets.UTF_8.newDecoder()
                .onMalformedInput(CodingErrorAction.REPORT)
                .onUnmappableCharacter(CodingErrorAction.REPORT)
                .decode(ByteBuffer.wrap(bytes)).toString();
        } catch (CharacterCodingException e) {
            refuse("the script " + (script == null ? "-" : script) + " is not valid UTF-8");
            return null;
        }
    }

    public static void main(String[] args) throws IOException {
        String script = null;
        int bannerPx = 100;
        boolean answers = true;
        Path gallery = null;
        List<String> driverArgs = new ArrayList<>();
        for (int i = 0; i < args.length; ++i) {
            if (args[i].equals("--script") && i + 1 < args.length) {
                script = args[++i];
            } else if (args[i].equals("--banner-px") && i + 1 < args.length) {
                String v = args[++i];
                if (!v.matches("\\d{1,5}") || Integer.parseInt(v) > MAX_BANNER_PX)
                    refuse("--banner-px takes whole pixels from 0 to " + MAX_BANNER_PX + ", not " + v);
                bannerPx = Integer.parseInt(v);
            } else if (args[i].equals("--no-answers")) {
                answers = false;
            } else if (args[i].equals("--gallery") && i + 1 < args.length) {
                gallery = Paths.get(args[++i]);
            } else {
                driverArgs.add(args[i]);
            }
        }
        String text = readScript(script);
        loadLibrary();
        DesktopHost host = new DesktopHost(bannerPx, answers);
        if (gallery != null) host.setGallery(gallery);
        if (!host.start(driverArgs.toArray(new String[0]))) System.exit(2);
        try (BufferedReader in = new BufferedReader(new StringReader(text))) {
            host.runScript(in);
        }
        System.exit(host.finish());
    }
}
