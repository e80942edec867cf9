#!/usr/bin/python3
"""Makes the speaker separation's benchmark set: conversations with a known
answer, built from voices of Debian's speech packages (flite, Festival's
voices, espeak-ng) and from real recorded speech (ktuberling-data's spoken
words and klettres-data's spoken letters and syllables in many languages,
pocketsphinx-testdata's readers), under white, pink and mains-hum noise, with
level differences, faster and slower speakers, short replies and short
overlaps; and the hard kinds: two people whose median pitch lies about 13 Hz
apart, an acted voice whose pitch ranges from 219 to 372 Hz, a speaker with
only 2 to 7 s of a 300 s conversation, groups of two, four and six.

    /usr/bin/python3 bench/make_speaker_set.py OUT_FOLDER

writes OUT_FOLDER/<conversation>.wav (16 kHz mono, 16 bit), <conversation>.rttm
(the reference: one SPEAKER line a stretch of speech), set.tsv (one line a
conversation: name, condition, half, speakers, seconds, people) and
voices.tsv (each voice's median pitch and its 10th and 90th percentiles).
The benchmark stores each conversation as the app stores a recording (AAC)
before it separates it. Every conversation
is made from its own seed: the same script makes the same set. Half "cal"
calibrates the separation, half "held" is held out: its conditions and its
people are others.
"""

import multiprocessing
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 16000

ENGLISH = [
    "The meeting starts at nine, so please bring the reports with you.",
    "I think we should move the launch to the second week of March.",
    "Our budget for the next quarter looks a little tighter than before.",
    "Could you send me the numbers from the last survey, please?",
    "The new office has a lot more light and a quieter kitchen.",
    "We talked to three customers and all of them asked for a phone app.",
    "Let me share my screen and walk you through the first draft.",
    "The train was late again this morning, so I missed the start.",
    "If we fix the login problem first, the rest will follow quickly.",
    "My sister lives near the river and grows tomatoes in the garden.",
    "The report says that sales grew by twelve percent in the north.",
    "We should hire another designer before the summer holidays begin.",
    "That sounds reasonable, but I would like to see the costs first.",
    "Yesterday the server stopped twice and nobody knew the reason.",
    "Please write down the questions, and we will answer them on Friday.",
    "The children played football in the park until it got dark.",
    "I agree with most of it, although the timeline feels too short.",
    "Next time, let us book the larger room on the fourth floor.",
    "She explained the plan slowly, one step after the other.",
    "The coffee machine is broken again, which is a real disaster.",
    "When the numbers came in, everybody in the room went quiet.",
    "We could ask the suppliers for a discount if we order early.",
    "The test results look better than anyone expected last month.",
    "He drove all the way from the coast to give the presentation.",
    "I will check the contract tonight and call you in the morning.",
    "Most of our users open the app on their phones during lunch.",
    "The old printer on the second floor still jams every day.",
    "Let us keep the meeting short, because many people are travelling.",
    "The designers want more time to finish the new colour scheme.",
    "A few of the students asked whether the exam could be moved.",
]
REPLIES_EN = ["Yes.", "Right.", "Okay.", "I see.", "Exactly.", "Sure.", "No.", "Good point.",
              "Really?", "Thanks.", "Fine.", "Of course."]

ITALIAN = [
    "La riunione comincia alle nove, quindi porta i documenti.",
    "Penso che dovremmo spostare il lancio alla seconda settimana di marzo.",
    "Il bilancio del prossimo trimestre sembra un po' piu stretto.",
    "Mi puoi mandare i numeri dell'ultimo sondaggio, per favore?",
    "Il nuovo ufficio ha molta piu luce e una cucina tranquilla.",
    "Abbiamo parlato con tre clienti e tutti volevano una applicazione.",
    "Il treno era di nuovo in ritardo stamattina.",
    "Mia sorella abita vicino al fiume e coltiva pomodori nel giardino.",
    "Le vendite sono cresciute del dodici per cento nel nord.",
    "Ieri il server si e fermato due volte e nessuno sapeva perche.",
    "I bambini hanno giocato a calcio nel parco fino a sera.",
    "La prossima volta prenotiamo la sala grande al quarto piano.",
    "La macchina del caffe e di nuovo rotta, che disastro.",
    "Quando sono arrivati i numeri, tutti nella stanza hanno taciuto.",
    "Controllo il contratto stasera e ti chiamo domattina.",
]
REPLIES_IT = ["Si.", "Certo.", "Va bene.", "Esatto.", "Grazie.", "No.", "Davvero?"]

CZECH = [
    "Schuze zacina v devet hodin, prosim prinesete zpravy.",
    "Myslim, ze bychom meli posunout start na druhy tyden v breznu.",
    "Rozpocet na pristi ctvrtleti vypada trochu tesneji nez predtim.",
    "Muzete mi poslat cisla z posledniho pruzkumu?",
    "Nova kancelar ma mnohem vic svetla a tichou kuchyn.",
    "Mluvili jsme se tremi zakazniky a vsichni chteli aplikaci.",
    "Vlak mel dnes rano zase zpozdeni, tak jsem zmeskal zacatek.",
    "Moje sestra bydli u reky a pestuje rajcata na zahrade.",
    "Prodej v severni casti vzrostl o dvanact procent.",
    "Vcera se server dvakrat zastavil a nikdo nevedel proc.",
    "Deti hraly fotbal v parku, dokud se nesetmelo.",
    "Pristi tyden si zarezervujeme velkou mistnost ve ctvrtem patre.",
    "Kavovar je zase rozbity, to je opravdu katastrofa.",
    "Vecer zkontroluji smlouvu a rano vam zavolam.",
    "Vetsina uzivatelu otevira aplikaci na telefonu behem obeda.",
]
REPLIES_CS = ["Ano.", "Jasne.", "Dobre.", "Presne.", "Diky.", "Ne.", "Opravdu?"]

FINNISH = [
    "Kokous alkaa yhdeksalta, joten tuokaa raportit mukaan.",
    "Mielestani meidan pitaisi siirtaa julkaisu maaliskuun toiselle viikolle.",
    "Seuraavan neljanneksen budjetti nayttaa hieman tiukemmalta.",
    "Voisitko lahettaa minulle viimeisen kyselyn luvut?",
    "Uudessa toimistossa on paljon enemman valoa ja hiljainen keittio.",
    "Puhuimme kolmen asiakkaan kanssa ja kaikki halusivat sovelluksen.",
    "Juna oli taas myohassa tana aamuna.",
    "Siskoni asuu joen lahella ja kasvattaa tomaatteja puutarhassa.",
    "Myynti kasvoi pohjoisessa kaksitoista prosenttia.",
    "Eilen palvelin pysahtyi kahdesti eika kukaan tiennyt miksi.",
    "Lapset pelasivat jalkapalloa puistossa pimeaan asti.",
    "Ensi kerralla varataan iso huone neljannesta kerroksesta.",
    "Kahvinkeitin on taas rikki, mika on todellinen katastrofi.",
    "Tarkistan sopimuksen tana iltana ja soitan sinulle aamulla.",
    "Useimmat kayttajat avaavat sovelluksen puhelimella lounaalla.",
]
REPLIES_FI = ["Kylla.", "Selva.", "Hyva on.", "Juuri niin.", "Kiitos.", "Ei.", "Todellako?"]

CATALAN = [
    "La reunio comenca a les nou, aixi que porteu els informes.",
    "Crec que hauriem de moure el llancament a la segona setmana de marc.",
    "El pressupost del proper trimestre sembla una mica mes just.",
    "Em pots enviar els numeros de l'ultima enquesta, si us plau?",
    "La nova oficina te molta mes llum i una cuina tranquilla.",
    "Vam parlar amb tres clients i tots volien una aplicacio.",
    "El tren tornava a anar tard aquest mati.",
    "La meva germana viu a prop del riu i cultiva tomaquets al jardi.",
    "Les vendes van creixer un dotze per cent al nord.",
    "Ahir el servidor es va aturar dues vegades i ningu sabia per que.",
    "Els nens van jugar a futbol al parc fins que es va fer fosc.",
    "La propera vegada reservem la sala gran de la quarta planta.",
    "La maquina del cafe torna a estar espatllada, quin desastre.",
    "Revisare el contracte aquesta nit i et trucare al mati.",
    "La majoria d'usuaris obren l'aplicacio al mobil a l'hora de dinar.",
]
REPLIES_CA = ["Si.", "Es clar.", "D'acord.", "Exacte.", "Gracies.", "No.", "De veritat?"]

KT = "/usr/share/ktuberling/sounds/"
KL = "/usr/share/klettres/"
PS = "/usr/share/pocketsphinx/test/data/"

# name: (sex, how it is made, source)
VOICES = {
    # synthetic men
    "flite-awb": ("m", "flite", "awb"),
    "flite-rms": ("m", "flite", "rms"),
    "flite-kal16": ("m", "flite", "kal16"),
    "fest-ked": ("m", "festival", "ked_diphone"),
    "fest-it-pc": ("m", "festival", "pc_diphone"),
    "fest-cs-machac": ("m", "festival", "czech_machac"),
    "fest-fi-mv": ("m", "festival", "hy_fi_mv_diphone"),
    "espeak-m3": ("m", "espeak", "en-us+m3"),
    "espeak-m7": ("m", "espeak", "en-gb-scotland+m7"),
    # synthetic women
    "flite-slt": ("f", "flite", "slt"),
    "fest-it-lp": ("f", "festival", "lp_diphone"),
    "fest-cs-dita": ("f", "festival", "czech_dita"),
    "fest-fi-lj": ("f", "festival", "suo_fi_lj_diphone"),
    "fest-ca-ona": ("f", "festival", "upc_ca_ona_hts"),
    "espeak-f2": ("f", "espeak", "en-us+f2"),
    "espeak-f4": ("f", "espeak", "en-gb+f4"),
    # real men: spoken words (ktuberling-data), read sentences (pocketsphinx-testdata); a
    # language's words of one pitch only, since some were recorded by more than one person
    "real-lt": ("m", "words", ["lt/misc", "lt/egypt", "lt/moon", "lt/pizzeria"]),
    "real-de": ("m", "words", ["de"]),
    "real-el": ("m", "words", ["el"]),
    "real-wa": ("m", "words", ["wa"]),
    "real-sl": ("m", "words", ["sl"]),
    "real-en": ("m", "words", ["en/misc", "en/moon", "en/pizzeria"]),
    "real-librivox": ("m", "files", PS + "librivox"),
    # real men: klettres-data's letters and syllables, each language's one person
    "kl-en": ("m", "letters", ["en"]),
    "kl-fr": ("m", "letters", ["fr"]),
    "kl-hu": ("m", "letters", ["hu"]),
    "kl-lt": ("m", "letters", ["lt"]),
    "kl-ml": ("m", "letters", ["ml"]),
    "kl-da": ("m", "letters", ["da/alpha"]),
    "kl-de": ("m", "letters", ["de/syllab"]),
    # more synthetic men
    "fest-kal": ("m", "festival", "kal_diphone"),
    "fest-cs-ph": ("m", "festival", "czech_ph"),
    # real women
    "kl-uk": ("f", "letters", ["uk"]),
    "kl-en-gb": ("f", "letters", ["en_GB"]),
    "kl-cs": ("f", "letters", ["cs"]),
    "kl-it": ("f", "letters", ["it"]),
    "kl-nb": ("f", "letters", ["nb"]),
    "kl-ar": ("f", "letters", ["ar"]),
    "kl-ru": ("f", "letters", ["ru"]),
    "kl-es": ("f", "letters", ["es"]),
    "kl-he": ("f", "letters", ["he"]),
    "real-ro": ("f", "words", ["ro"]),
    "real-sv": ("f", "words", ["sv"]),
    "real-fi": ("f", "words", ["fi"]),
    "real-it": ("f", "words", ["it"]),
    # more synthetic women, and a child
    "fest-slt-hts": ("f", "festival", "cmu_us_slt_arctic_hts"),
    "fest-cs-krb": ("f", "festival", "czech_krb"),
    # acted: one voice whose pitch moves from sentence to sentence over a wide range
    # (flite's intonation targets; the same timbre throughout)
    "acted-slt": ("f", "acted", ("slt", 219, 372)),
    # (espeak-ng's voices take its pitch setting, 0 … 99, instead of hertz)
    "acted-espeak-f3": ("f", "acted", ("espeak:en-us+f3", 55, 99)),
    "acted-espeak-m3": ("m", "acted", ("espeak:en-us+m3", 5, 99)),
    "acted-awb": ("m", "acted", ("awb", 95, 190)),
    "real-uk": ("f", "words", ["uk"]),
    "real-ca": ("f", "words", ["ca/tv", "ca/egypt", "ca/patata", "ca/robot_workshop", "ca/butterflies"]),
    "real-gl": ("f", "words", ["gl"]),
    "real-ru": ("f", "words", ["ru/tv", "ru/xmas"]),
}

TEXTS = {"flite": (ENGLISH, REPLIES_EN), "espeak": (ENGLISH, REPLIES_EN),
         "ked_diphone": (ENGLISH, REPLIES_EN),
         "pc_diphone": (ITALIAN, REPLIES_IT), "lp_diphone": (ITALIAN, REPLIES_IT),
         "czech_machac": (CZECH, REPLIES_CS), "czech_dita": (CZECH, REPLIES_CS),
         "hy_fi_mv_diphone": (FINNISH, REPLIES_FI), "suo_fi_lj_diphone": (FINNISH, REPLIES_FI),
         "upc_ca_ona_hts": (CATALAN, REPLIES_CA), "kal_diphone": (ENGLISH, REPLIES_EN),
         "czech_ph": (CZECH, REPLIES_CS), "czech_krb": (CZECH, REPLIES_CS),
         "cmu_us_slt_arctic_hts": (ENGLISH, REPLIES_EN), "acted": (ENGLISH, REPLIES_EN)}


def run(args, **kw):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def read_audio(path):
    raw = subprocess.run(["sox", path, "-t", "raw", "-r", str(RATE), "-c", "1", "-e", "floating-point",
                          "-b", "32", "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.float32).astype(np.float64)


def trimmed(x):
    """The clip without its silent head and tail (40 dB below its peak)."""
    if len(x) == 0:
        return x
    frame = 160
    n = len(x) // frame
    if n == 0:
        return x
    energy = np.sqrt(np.mean(x[: n * frame].reshape(n, frame) ** 2, axis=1)) + 1e-9
    loud = np.nonzero(energy > energy.max() * 0.01)[0]
    if len(loud) == 0:
        return x[:0]
    return x[max(0, loud[0] - 2) * frame: min(n, loud[-1] + 3) * frame]


def active_rms(x):
    """The speech level: rms over the frames within 30 dB of the loudest."""
    frame = 320
    n = len(x) // frame
    e = np.mean(x[: n * frame].reshape(n, frame) ** 2, axis=1)
    keep = e > e.max() * 1e-3
    return float(np.sqrt(np.mean(e[keep]))) if keep.any() else 1e-9


def synthesize(kind, source, text, path, f0=None):
    if kind == "acted" and source.startswith("espeak:"):
        run(["espeak-ng", "-v", source[7:], "-s", "165", "-p", "%.0f" % f0[0], "-w", path + ".raw.wav", text])
    elif kind == "flite" or kind == "acted":
        pitch = [] if f0 is None else ["--setf", "int_f0_target_mean=%.0f" % f0[0],
                                       "--setf", "int_f0_target_stddev=%.0f" % f0[1]]
        run(["flite", "-voice", source, *pitch, "-t", text, "-o", path + ".raw.wav"])
    elif kind == "espeak":
        run(["espeak-ng", "-v", source, "-s", "165", "-w", path + ".raw.wav", text])
    else:
        encoding = "iso-8859-2" if source.startswith("czech") else "iso-8859-1"
        with open(path + ".txt", "w", encoding=encoding) as f:
            f.write(text + "\n")
        run(["text2wave", "-eval", "(voice_%s)" % source, path + ".txt", "-o", path + ".raw.wav"])
        os.remove(path + ".txt")
    x = read_audio(path + ".raw.wav")
    os.remove(path + ".raw.wav")
    return trimmed(x)


def voice_clips(name, cache):
    """(sentences, short replies) of a voice as lists of clips, each at a speech level of 1."""
    folder = os.path.join(cache, name)
    sex, kind, source = VOICES[name]
    if not os.path.isdir(folder):
        os.makedirs(folder + ".part", exist_ok=True)
        clips = []
        if kind in ("flite", "espeak", "festival"):
            sentences, replies = TEXTS[kind if kind != "festival" else source]
            for i, t in enumerate(sentences):
                clips.append(("s%02d" % i, synthesize(kind, source, t, os.path.join(folder + ".part", "x"))))
            for i, t in enumerate(replies):
                clips.append(("r%02d" % i, synthesize(kind, source, t, os.path.join(folder + ".part", "x"))))
        elif kind == "acted":
            # Each sentence said twice, at two pitches drawn over the whole range, some
            # flat and some lively: a voice acting several parts.
            voice, low, high = source
            rng = np.random.default_rng(low * 1000 + high)
            sentences, replies = TEXTS["acted"]
            for i, t in enumerate(sentences + sentences):
                f0 = (float(rng.uniform(low, high)), float(rng.uniform(0.05, 0.2) * (low + high) / 2))
                clips.append(("s%02d" % i, synthesize(kind, voice, t, os.path.join(folder + ".part", "x"), f0)))
            for i, t in enumerate(replies):
                f0 = (float(rng.uniform(low, high)), 10.0)
                clips.append(("r%02d" % i, synthesize(kind, voice, t, os.path.join(folder + ".part", "x"), f0)))
        elif kind == "letters":
            files = []
            for part in source:
                for sub in ([part] if "/" in part else [part + "/alpha", part + "/syllab"]):
                    if os.path.isdir(KL + sub):
                        files += [KL + sub + "/" + f for f in sorted(os.listdir(KL + sub)) if f.endswith(".ogg")]
            for i, f in enumerate(files):
                clips.append(("w%03d" % i, trimmed(read_audio(f))))
        elif kind == "words":
            files = []
            for part in source:
                lang, _, theme = part.partition("/")
                for f in sorted(os.listdir(KT + lang)):
                    base = f.rsplit(".", 1)[0]
                    themed = base.startswith(theme + "_") or (theme == "misc" and not any(
                        base.startswith(t + "_") for t in ("egypt", "moon", "pizzeria", "tv", "xmas",
                                                           "robot_workshop", "butterflies", "patata", "say")))
                    if not theme or themed:
                        if not base[:1].isupper():
                            files.append(KT + lang + "/" + f)
            for i, f in enumerate(files):
                clips.append(("w%03d" % i, trimmed(read_audio(f))))
        else:
            for i, f in enumerate(sorted(x for x in os.listdir(source) if x.endswith(".wav"))):
                clips.append(("s%02d" % i, trimmed(read_audio(os.path.join(source, f)))))
        for key, x in clips:
            if len(x) < RATE // 5:
                continue
            write_wav(os.path.join(folder + ".part", key + ".wav"), x / active_rms(x) * 0.1)
        os.rename(folder + ".part", folder)
    sentences, replies = [], []
    for f in sorted(os.listdir(folder)):
        x = read_wav(os.path.join(folder, f)) / 0.1
        (replies if f.startswith("r") or (f.startswith("w") and len(x) < 1.2 * RATE) else sentences).append(x)
    if kind in ("words", "letters"):
        # Words make sentences of three to six words, a short pause between.
        words = sentences + replies
        rng = np.random.default_rng(len(words))
        sentences = []
        for _ in range(60):
            pick = rng.choice(len(words), size=int(rng.integers(3, 7)), replace=False)
            parts = []
            for k in pick:
                if parts:
                    parts.append(np.zeros(int(rng.uniform(0.08, 0.2) * RATE)))
                parts.append(words[k])
            sentences.append(np.concatenate(parts))
        replies = [w for w in words if len(w) < 1.2 * RATE]
    if not replies:
        replies = [s[: int(0.8 * RATE)] for s in sentences]
    return sentences, replies


def median_pitch(clips):
    """The median, 10th and 90th percentile of the voiced 40 ms frames' fundamental (Hz)."""
    w, hop = 640, 320
    found = []
    for x in clips[:80]:
        if len(x) < w:
            continue
        n = (len(x) - w) // hop + 1
        frames = np.lib.stride_tricks.as_strided(x, (n, w), (x.strides[0] * hop, x.strides[0])).copy()
        frames -= frames.mean(axis=1, keepdims=True)
        loud = np.sqrt(np.mean(frames ** 2, axis=1)) > 0.06 * np.abs(x).max()
        spectrum = np.fft.rfft(frames[loud], 2048)
        r = np.fft.irfft(np.abs(spectrum) ** 2, 2048)[:, :w]
        r = r / np.maximum(r[:, :1], 1e-12) * w / (w - np.arange(w))
        lag = 40 + np.argmax(r[:, 40:267], axis=1)
        peak = r[np.arange(len(lag)), lag]
        found += list(RATE / lag[peak > 0.5])
    if not found:
        return 0.0, 0.0, 0.0
    return tuple(float(np.percentile(found, q)) for q in (50, 10, 90))


def write_wav(path, x):
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768


def tempo(x, factor, cache_dir):
    """The clip spoken `factor` times as fast, the pitch kept (sox's WSOLA)."""
    if abs(factor - 1) < 1e-3:
        return x
    with tempfile.TemporaryDirectory(dir=cache_dir) as d:
        a, b = os.path.join(d, "a.wav"), os.path.join(d, "b.wav")
        write_wav(a, x * 0.1)
        run(["sox", a, b, "tempo", "-s", "%.3f" % factor])
        return read_wav(b) / 0.1


def noise(kind, n, rng):
    if kind == "white":
        z = rng.standard_normal(n)
    elif kind == "pink":
        spectrum = np.fft.rfft(rng.standard_normal(n))
        f = np.arange(len(spectrum), dtype=np.float64)
        f[0] = 1
        z = np.fft.irfft(spectrum / np.sqrt(f), n)
    elif kind == "hum":
        # Mains hum, its harmonics slowly wavering, over a fan's low rumble.
        t = np.arange(n) / RATE
        wander = 0.3 * np.sin(2 * np.pi * 0.05 * t + rng.uniform(0, 6))
        phase = 2 * np.pi * np.cumsum(50 + wander) / RATE
        z = sum(a * np.sin(h * phase + rng.uniform(0, 6)) for h, a in
                [(1, 1.0), (2, 0.5), (3, 0.6), (4, 0.2), (5, 0.3), (7, 0.15), (9, 0.1), (11, 0.05)])
        spectrum = np.fft.rfft(rng.standard_normal(n))
        f = np.arange(len(spectrum), dtype=np.float64)
        f[0] = 1
        rumble = np.fft.irfft(spectrum / f * 40, n)
        z = z / np.sqrt(np.mean(z ** 2)) + 0.5 * rumble / np.sqrt(np.mean(rumble ** 2))
    else:
        raise ValueError(kind)
    return z / np.sqrt(np.mean(z ** 2))


def conversation(spec, seed, cache):
    """The sound and the reference turns of one conversation."""
    rng = np.random.default_rng(seed)
    people = spec["people"]
    clips = {}
    for i, p in enumerate(people):
        s, r = voice_clips(p, cache)
        factor = spec.get("tempo", {}).get(i, 1.0)
        if factor != 1.0:
            s = [tempo(x, factor, cache) for x in s]
            r = [tempo(x, factor, cache) for x in r]
        clips[i] = (s, r)
    level = spec.get("speech_dbfs", -20.0)
    gains = [10 ** ((level + spec.get("levels", {}).get(i, 0.0)) / 20) for i in range(len(people))]
    shortest, longest = spec.get("turns", (2.0, 15.0))
    replies = spec.get("replies", 0.0)
    overlaps = spec.get("overlaps", 0.0)
    total = spec["seconds"]
    # A speaker with only a few seconds of the whole: short turns, spread over the talk.
    brief = spec.get("brief")
    budget = float(rng.uniform(2.0, 7.0)) if brief is not None else 0.0
    brief_turns = sorted(rng.uniform(0.1, 0.9, size=int(rng.integers(2, 5))) * total) if brief is not None else []

    pieces = []  # (start sample, speaker, samples)
    at = int(0.5 * RATE)
    speaker = int(rng.integers(len(people)))
    order = list(range(len(people)))
    used = set()
    while at < total * RATE:
        if brief is not None and speaker == brief:
            # The brief speaker only where its turns were drawn, each short, within its budget.
            due = bool(brief_turns) and at >= brief_turns[0] * RATE
            if due:
                brief_turns.pop(0)
            if due and budget > 0.5:
                fit = [y for y in clips[brief][0] + clips[brief][1] if 0.8 * RATE <= len(y) <= 3.0 * RATE]
                fit = fit or clips[brief][0]
                x = fit[int(rng.integers(len(fit)))][: int(min(budget, 3.0) * RATE)]
                budget -= len(x) / RATE
                pieces.append((at, brief, x))
                used.add(brief)
                at += len(x) + int(rng.uniform(0.3, 1.0) * RATE)
            others = [p for p in range(len(people)) if p != brief]
            speaker = others[int(rng.integers(len(others)))]
            continue
        if brief is not None and brief_turns and at >= brief_turns[0] * RATE:
            speaker = brief
            continue
        # Every speaker speaks before the talk ends: the first rounds go through all of them.
        if brief is not None:
            used.add(brief)
        if len(used) < len(people):
            rest = [p for p in order if p not in used]
            speaker = rest[int(rng.integers(len(rest)))] if speaker in used else speaker
        used.add(speaker)
        want = float(np.exp(rng.uniform(np.log(shortest), np.log(longest))))
        turn = []
        sentences, short = clips[speaker]
        if want < 1.5:
            turn.append(short[int(rng.integers(len(short)))])
        else:
            length = 0
            while length < want * RATE:
                if turn:
                    pause = np.zeros(int(rng.uniform(0.15, 0.45) * RATE))
                    turn.append(pause)
                    length += len(pause)
                x = sentences[int(rng.integers(len(sentences)))]
                turn.append(x)
                length += len(x)
        x = np.concatenate(turn)
        pieces.append((at, speaker, x))
        end = at + len(x)
        # A short reply of another voice in the middle of a long turn's pause is left to
        # the next turn; here the next speaker either answers briefly or takes over.
        others = [p for p in range(len(people)) if p != speaker] or [speaker]
        if len(people) > 1 and replies and rng.uniform() < replies:
            r = others[int(rng.integers(len(others)))]
            rx = clips[r][1][int(rng.integers(len(clips[r][1])))]
            gap = int(rng.uniform(0.3, 0.8) * RATE)
            pieces.append((end + gap, r, rx))
            end = end + gap + len(rx)
            nxt = speaker if rng.uniform() < 0.6 else others[int(rng.integers(len(others)))]
        else:
            nxt = others[int(rng.integers(len(others)))]
        if len(people) > 1 and overlaps and rng.uniform() < overlaps:
            at = end - int(rng.uniform(0.3, 1.0) * RATE)
        else:
            at = end + int(rng.uniform(0.3, 1.0) * RATE)
        speaker = nxt
    n = max(p[0] + len(p[2]) for p in pieces) + int(0.5 * RATE)
    sound = np.zeros(n)
    reference = []
    for start, who, x in pieces:
        sound[start: start + len(x)] += gains[who] * x
        reference += stretches(x, start, who)
    if spec.get("noise"):
        kind, dbfs = spec["noise"]
        sound += noise(kind, n, rng) * 10 ** (dbfs / 20)
    return sound, reference


def stretches(x, start, who):
    """The speech of a clip as (start, end, speaker) in seconds: its 10 ms frames within 40 dB of
    the speaker's speech level (the clips are at a level of 1), pauses of 0.25 s and more left out."""
    frame = 160
    n = len(x) // frame
    e = np.sqrt(np.mean(x[: n * frame].reshape(n, frame) ** 2, axis=1)) if n else np.zeros(0)
    loud = e > 1e-2
    out = []
    i = 0
    while i < n:
        if not loud[i]:
            i += 1
            continue
        j = i
        while j < n:
            if loud[j]:
                j += 1
                continue
            k = j
            while k < n and not loud[k]:
                k += 1
            if k < n and k - j < 25:
                j = k
            else:
                break
        out.append(((start + i * frame) / RATE, (start + j * frame) / RATE, who))
        i = j
    return out


def conditions():
    """(condition, half, spec) for every condition; specs name people from the half's pool."""
    m_a = ["flite-awb", "fest-ked", "fest-cs-machac", "espeak-m3", "real-lt", "real-de", "real-wa"]
    f_a = ["flite-slt", "fest-cs-dita", "fest-ca-ona", "espeak-f4", "real-uk", "real-gl"]
    # (The LibriVox reader is left out: his five utterances, repeated, would be a voice no one has.)
    m_b = ["flite-rms", "flite-kal16", "fest-it-pc", "fest-fi-mv", "espeak-m7", "real-el", "real-sl", "real-en"]
    f_b = ["fest-it-lp", "fest-fi-lj", "espeak-f2", "real-ca", "real-ru"]
    # The hard kinds draw on more people: klettres-data's, more of ktuberling-data's, more
    # synthetic voices, and an acted voice of each sex.
    wide_m_a = m_a + ["kl-en", "kl-hu", "kl-ml", "kl-de", "fest-kal"]
    wide_f_a = f_a + ["kl-uk", "kl-cs", "kl-nb", "kl-es", "real-ro", "fest-slt-hts"]
    wide_m_b = m_b + ["kl-fr", "kl-lt", "kl-da", "fest-cs-ph"]
    wide_f_b = f_b + ["kl-en-gb", "kl-it", "kl-ar", "kl-ru", "kl-he", "real-sv", "real-fi", "real-it", "fest-cs-krb"]
    acted = {"cal": ("acted-espeak-f3", "acted-awb"), "held": ("acted-slt", "acted-espeak-m3")}
    out = []

    def add(name, half, men, women, count, seconds, sex, **kw):
        pool = {"m": men, "f": women}
        out.append((name, half, dict(count=count, seconds=seconds, sex=sex, pools=pool, **kw)))

    for half, men, women in (("cal", m_a, f_a), ("held", m_b, f_b)):
        add("men2-quiet", half, men, women, 3, 300, "mm", noise=("white", -70))
        add("women2-quiet", half, men, women, 3, 300, "ff", noise=("white", -70))
        add("mixed2-white-40", half, men, women, 2, 300, "mf", noise=("white", -40))
        add("four-replies-pink-60", half, men, women, 10 if half == "held" else 6, 240, "mmff",
            noise=("pink", -60), replies=0.35, turns=(1.0, 20.0))
        add("one-voice-white-45", half, men, women, 3, 120, "m", noise=("white", -45))
        add("one-woman-pink-45", half, men, women, 2, 120, "f", noise=("pink", -45))
        add("three-women-long", half, men, women, 2, 420, "fff", noise=("pink", -65), turns=(10.0, 60.0))
        add("quiet-recording", half, men, women, 2, 240, "mm", speech_dbfs=-38, noise=("white", -70))
        add("rapid-short-turns", half, men, women, 2, 180, "mm", noise=("white", -60), turns=(0.5, 4.0))
        if half == "cal":
            add("men2-white-50", half, men, women, 3, 300, "mm", noise=("white", -50))
            add("women2-pink-45", half, men, women, 3, 300, "ff", noise=("pink", -45))
            add("men2-hum-45", half, men, women, 3, 300, "mm", noise=("hum", -45))
            add("men2-levels-tempo-white-45", half, men, women, 3, 300, "mm", noise=("white", -45),
                levels={1: -9.0}, tempo={0: 1.15}, overlaps=0.25)
            add("four-men-replies-white-50", half, men, women, 2, 300, "mmmm", noise=("white", -50),
                replies=0.35, turns=(1.0, 20.0))
            add("five-mixed-pink-55", half, men, women, 2, 420, "mmmff", noise=("pink", -55))
            add("half-hour-three-men-white-50", half, men, women, 1, 1800, "mmm", noise=("white", -50),
                replies=0.2)
        else:
            add("men2-pink-45", half, men, women, 3, 300, "mm", noise=("pink", -45))
            add("women2-white-45", half, men, women, 3, 300, "ff", noise=("white", -45))
            add("women2-hum-45", half, men, women, 3, 300, "ff", noise=("hum", -45))
            add("women2-levels-tempo-pink-50", half, men, women, 3, 300, "ff", noise=("pink", -50),
                levels={0: -8.0}, tempo={1: 0.87}, overlaps=0.25)
            add("men2-white-40", half, men, women, 2, 300, "mm", noise=("white", -40))
            add("six-mixed-white-50", half, men, women, 2, 480, "mmmfff", noise=("white", -50),
                replies=0.2)
            add("hour-four-mixed-pink-55", half, men, women, 1, 3600, "mmff", noise=("pink", -55),
                replies=0.2)
    for half, men, women in (("cal", wide_m_a, wide_f_a), ("held", wide_m_b, wide_f_b)):
        # Two people of the same sex whose median pitch lies 6 to 20 Hz apart.
        for sex, who in (("ff", "women"), ("mm", "men")):
            add("close-%s-quiet" % who, half, men, women, 3, 300, sex, close=True, noise=("white", -70))
            add("close-%s-pink-45" % who, half, men, women, 3, 300, sex, close=True, noise=("pink", -45))
            add("close-%s-white-50" % who, half, men, women, 2, 300, sex, close=True, noise=("white", -50))
            add("close-%s-hum-45" % who, half, men, women, 2, 300, sex, close=True, noise=("hum", -45))
        woman, man = acted[half]
        add("acted-alone-pink-60", half, men, women, 2, 180, "f", fixed={0: woman}, noise=("pink", -60))
        add("acted-man-alone-white-55", half, men, women, 1, 180, "m", fixed={0: man}, noise=("white", -55))
        add("acted-pair-quiet", half, men, women, 2, 300, "ff", fixed={0: woman}, noise=("white", -70))
        add("acted-pair-pink-45", half, men, women, 2, 300, "ff", fixed={0: woman}, noise=("pink", -45))
        add("acted-four-pink-55", half, men, women, 2, 300, "fmfm", fixed={0: woman, 1: man}, noise=("pink", -55))
        # A speaker with 2 to 7 s of the whole conversation.
        add("brief-pair-quiet", half, men, women, 3, 300, "mf", brief=1, noise=("white", -70))
        add("brief-pair-pink-50", half, men, women, 2, 300, "mm", brief=1, noise=("pink", -50))
        add("brief-four-pink-55", half, men, women, 2, 300, "mfmf", brief=3, noise=("pink", -55))
        add("four-people-white-50", half, men, women, 3, 300, "mmff", noise=("white", -50), replies=0.2)
        add("six-people-pink-45", half, men, women, 2, 300, "mfmfmf", noise=("pink", -45), replies=0.1)
    return out


def pick_people(spec, rng, pitch):
    """The conversation's people: fixed ones, a close pair, or drawn from the pools."""
    people = []
    if spec.get("close"):
        pool = spec["pools"][spec["sex"][0]]
        pairs = [(a, b) for i, a in enumerate(pool) for b in pool[i + 1:]
                 if 6 <= abs(pitch[a] - pitch[b]) <= 20]
        a, b = pairs[int(rng.integers(len(pairs)))]
        return [a, b] if rng.uniform() < 0.5 else [b, a]
    for i, sex in enumerate(spec["sex"]):
        if i in spec.get("fixed", {}):
            people.append(spec["fixed"][i])
            continue
        pool = [p for p in spec["pools"][sex] if p not in people and not p.startswith("acted")]
        people.append(pool[int(rng.integers(len(pool)))])
    return people


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    out = sys.argv[1]
    cache = os.path.join(out, "voices")
    os.makedirs(cache, exist_ok=True)
    # The voices' clips first, six at a time.
    with multiprocessing.Pool(6) as pool:
        pool.starmap(voice_clips, [(v, cache) for v in VOICES])
    pitch = {}
    with open(os.path.join(out, "voices.tsv"), "w") as f:
        f.write("voice\tsex\tmedian Hz\t10th\t90th\n")
        for v in VOICES:
            sentences, replies = voice_clips(v, cache)
            median, low, high = median_pitch(sentences + replies)
            pitch[v] = median
            f.write("%s\t%s\t%.0f\t%.0f\t%.0f\n" % (v, VOICES[v][0], median, low, high))
    lines = []
    serial = 0
    for name, half, spec in conditions():
        for k in range(spec["count"]):
            serial += 1
            seed = 1000 * serial + 17
            rng = np.random.default_rng(seed)
            people = pick_people(spec, rng, pitch)
            conv = dict(spec, people=people)
            title = "%s-%s-%d" % (half, name, k + 1)
            sound, reference = conversation(conv, seed, cache)
            write_wav(os.path.join(out, title + ".wav"), sound)
            with open(os.path.join(out, title + ".rttm"), "w") as f:
                for start, end, who in reference:
                    f.write("SPEAKER %s 1 %.3f %.3f <NA> <NA> %s <NA> <NA>\n"
                            % (title, start, end - start, people[who]))
            lines.append("%s\t%s\t%s\t%d\t%.1f\t%s\n" % (title, name, half, len(people), len(sound) / RATE,
                                                          ",".join(people)))
            print(lines[-1], end="", flush=True)
    with open(os.path.join(out, "set.tsv"), "w") as f:
        f.write("name\tcondition\thalf\tspeakers\tseconds\tpeople\n")
        f.writelines(lines)


if __name__ == "__main__":
    main()
