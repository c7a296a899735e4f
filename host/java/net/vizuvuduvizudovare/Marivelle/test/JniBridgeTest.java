package net.vizuvuduvizudovare.Marivelle.test;

import java.util.ArrayList;
import java.util.List;
import net.vizuvuduvizudovare.Marivelle.AndroidNDKHelper;
import net.vizuvuduvizudovare.Marivelle.DesktopHost;

// The bridge through a real JVM: envelopes go in through CPPNativeCallHandler,
// outbound ones must arrive in RecieveCppMessage. Exit status 1 on failure.
public final class JniBridgeTest {
    private static int failures = 0;
    private static DesktopHost host;

    private static void expect(String what, List<String> want) {
        List<String> got = new ArrayList<>(host.received());
        host.received().clear();
        if (!got.equals(want)) {
            ++failures;
            System.err.println("FAIL " + what + "\n  want " + want + "\n  got  " + got);
        }
    }

    private static void expect(String what, int got, int want) {
        if (got != want) {
            ++failures;
            System.err.println("FAIL " + what + ": want " + want + ", got " + got);
        }
    }

    private static void expect(String what, boolean ok) {
        if (!ok) {
            ++failures;
            System.err.println("FAIL " + what);
        }
    }

    private static String envelope(String name, String params) {
        return "{\"calling_method_name\":\"" + name + "\"" + (params == null ? "" : ",\"calling_method_params\":" + params) + "}";
    }

    public static void main(String[] args) {
        DesktopHost.loadLibrary();
        System.loadLibrary("hotel_jniprobe");
        host = new DesktopHost(90, true);
        if (!host.start(new String[] {"--start", "Splash", "--screen", "1920x1080", "--trace", "none"})) {
            System.err.println("FAIL the game did not start");
            System.exit(1);
        }
        host.received().clear();

        // Params in, converted, and out again; UTF-16 in, ASCII escapes out.
        JniProbe.listen("t", "ping");
        AndroidNDKHelper.CPPNativeCallHandler(envelope("ping", "{\"s\":\"\u00e9\uD83D\uDE00\",\"n\":3,\"b\":true}"));
        expect("handler waits for the next update", List.of());
        host.runLine("wait 0.017");
        expect("handler ran with its params", List.of(envelope("heard",
            "{\"b\":\"1\",\"from\":\"ping\",\"had_params\":\"1\",\"n\":\"3\",\"s\":\"\\u00E9\\uD83D\\uDE00\"}")));

        // A script's `host` line goes through the same entry.
        host.runLine("host " + envelope("ping", null));
        host.runLine("wait 0.017");
        expect("host line", List.of(envelope("heard", "{\"from\":\"ping\",\"had_params\":\"0\"}")));

        // The banner height report answers at once, from inside the call.
        JniProbe.listen("bannerSel", "returnFromBanner");
        AndroidNDKHelper.CPPNativeCallHandler(envelope("returnFromBanner", "{\"bundleid\":\"100\"}"));
        expect("banner report", List.of(envelope("hideAd", null)));
        expect("adData from the report", JniProbe.intSetting("adData"), 100);

        // The desktop host answers "loadAdMobBanner" 1 s later, as the window does.
        JniProbe.send("loadAdMobBanner");
        expect("request out", List.of(envelope("loadAdMobBanner", null)));
        host.runLine("wait 0.95");
        expect("no answer yet", List.of());
        host.runLine("wait 0.1");
        expect("answered with a banner height", List.of(envelope("hideAd", null)));
        expect("adData from the answer", JniProbe.intSetting("adData"), 90);

        // ... and "loadAdMobInterstitial" with "onCloseReturn" 3 s later.
        JniProbe.listen("AdSelectors", "onCloseReturn");
        JniProbe.send("loadAdMobInterstitial");
        host.received().clear();
        host.runLine("wait 2.9");
        expect("interstitial still open", List.of());
        host.runLine("wait 0.2");
        expect("interstitial closed", List.of(envelope("heard", "{\"from\":\"onCloseReturn\",\"had_params\":\"0\"}")));

        // Malformed envelopes: harmless, nothing out.
        String[] bad = {
            "", "not json", "[1]", "\"ping\"", "{\"calling_method_name\":5}",
            envelope("ping", null).replace("}", ""),
            envelope("ping\u0000", null),
            envelope("ping\uD800", null),
            envelope("returnFromBanner\uDC00", "{\"bundleid\":\"1\"}"),
            null,
        };
        for (String b : bad) AndroidNDKHelper.CPPNativeCallHandler(b);
        host.runLine("wait 0.1");
        expect("malformed envelopes", List.of());
        expect("adData untouched", JniProbe.intSetting("adData"), 90);

        // Every character alone on a line and around a command's words: the
        // runner's six spaces are blank (a line of a vertical tab once
        // crashed the JVM), anything else is no command.
        String spaces = " \t\n\u000B\f\r";
        char[] wider = {'\u0085', '\u00A0', '\u1680', '\u2028', '\u3000', '\uFEFF', '\uD800'};
        for (int i = 0; i < 128 + wider.length; ++i) {
            char c = i < 128 ? (char) i : wider[i - 128];
            String s = String.valueOf(c);
            boolean blank = spaces.indexOf(c) >= 0 || c == '#';
            expect("a line of character " + i, host.runLine(s) == blank);
            expect("character " + i + " around wait 0", host.runLine(s + "wait" + s + "0" + s) == blank);
        }

        expect("exit status: 2 for the rejected lines", host.finish(), 2);
        System.err.println(failures == 0 ? "JniBridgeTest: ok" : "JniBridgeTest: " + failures + " failures");
        System.exit(failures == 0 ? 0 : 1);
    }
}
