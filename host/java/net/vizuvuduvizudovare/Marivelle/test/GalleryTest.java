package net.vizuvuduvizudovare.Marivelle.test;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.FileTime;
import java.time.Duration;
import java.time.Instant;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;
import net.vizuvuduvizudovare.Marivelle.DesktopHost;

// "savePhoto" through a real JVM: the photo scene's save reaches the desktop
// host through AndroidNDKHelper's hook, and the picture lands in the gallery
// under a free name beside an earlier photo. Exit status 1 on failure.
public final class GalleryTest {
    private static int failures = 0;

    private static void expect(String what, boolean ok) {
        if (!ok) {
            ++failures;
            System.err.println("FAIL " + what);
        }
    }

    public static void main(String[] args) throws Exception {
        DesktopHost.loadLibrary();
        Path writable = Files.createTempDirectory("hotel-gallery-w-");
        Path gallery = Files.createTempDirectory("hotel-gallery-").resolve("Hotel");
        Files.createDirectories(gallery);
        Path earlier = gallery.resolve("hotel-0001.png");
        Files.write(earlier, new byte[] {1, 2, 3});
        // What killed saves left: old ones go at the next save, a fresh one may still be written.
        FileTime old = FileTime.from(Instant.now().minus(Duration.ofMinutes(11)));
        Path fresh = gallery.resolve(".hotel-photo-42.tmp");
        Files.write(fresh, new byte[] {4});
        for (String name : List.of(".hotel-photo-7361.tmp", ".hotel-photo-Ab3xYz")) {
            Files.write(gallery.resolve(name), new byte[] {5});
            Files.setLastModifiedTime(gallery.resolve(name), old);
        }

        DesktopHost host = new DesktopHost(90, true);
        host.setGallery(gallery);
        if (!host.start(new String[] {"--start", "GamePlaySceneSnapShot", "--writable", writable.toString(), "--trace", "none"})) {
            System.err.println("FAIL the game did not start");
            System.exit(1);
        }
        host.runLine("wait 1");
        expect("nothing saved before the save button", host.saved().isEmpty());
        host.runLine("tap 84 80");
        host.runLine("wait 0.5");

        Path photo = gallery.resolve("hotel-0002.png");
        expect("one photo, under the first free name: " + host.saved(), host.saved().equals(List.of(photo)));
        expect("savePhoto was sent", host.received().contains("{\"calling_method_name\":\"savePhoto\"}"));
        expect("the copy is the game's picture",
               Files.exists(photo) && Arrays.equals(Files.readAllBytes(photo), Files.readAllBytes(writable.resolve("GalleryImageName.png"))));
        expect("the earlier photo is untouched", Arrays.equals(Files.readAllBytes(earlier), new byte[] {1, 2, 3}));
        try (Stream<Path> all = Files.list(gallery)) {
            expect("no temporary file left but the fresh one", all.count() == 3 && Files.exists(fresh));
        }
        int status = host.finish();
        expect("exit status 0", status == 0);
        for (Path dir : List.of(writable, gallery.getParent())) {
            try (Stream<Path> all = Files.walk(dir)) {
                all.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
        System.exit(failures == 0 ? 0 : 1);
    }
}
