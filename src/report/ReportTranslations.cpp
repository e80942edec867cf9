/*
 * Holds a fixed table of page labels and finds the translation of one label in one language. A
 * lookup goes through two levels, first the language and then the exact English text, and a miss
 * at either level gives an empty optional rather than a fallback text, so the caller decides what
 * to show instead. Placeholders such as {n} and {parts} are returned unfilled. The table is built
 * by the first lookup and is only read after that, so lookups don't depend on each other or on
 * their order.
 */
#include "report/ReportTranslations.h"

#include <QHash>

#include <map>

using namespace Qt::StringLiterals;

namespace ReportTranslations {

namespace {

using Table = std::map<WriteLanguage, QHash<QString, QString>>;

// Keys are the English labels exactly as ReportLabels passes them, blanks and
// typographic apostrophes included; placeholders are filled after the lookup.
const Table& table()
{
    // A local static is built once, on the first call, and the language guarantees that this holds
    // even when several threads call at the same moment. Every language lists the same set of
    // keys, so a new label has to be added to each block, or that language alone will miss it. A
    // placeholder must keep its exact spelling inside a translation, braces included, because it
    // is filled by name after the lookup; its place in the sentence may move to suit the language.
    static const Table t{
        {WriteLanguage::es, {
            {u"long"_s, u"de duración"_s},
            {u"questions answered"_s, u"preguntas respondidas"_s},
            {u"parts"_s, u"partes"_s},
            {u"Q&A"_s, u"Preguntas"_s},
            {u"In one line:"_s, u"En una línea:"_s},
            {u"Play from here in Orlatch"_s, u"Reproducir desde aquí en Orlatch"_s},
            {u"A Orlatch user shared this page; it doesn’t speak for Orlatch."_s, u"Esta página la compartió un usuario de Orlatch y no representa la opinión de Orlatch."_s},
            {u"This report was written by "_s, u"Este informe lo escribió "_s},
            {u" from the recording’s transcript. "_s, u" a partir de la transcripción de la grabación. "_s},
            {u"min"_s, u"min"_s},
            {u"{n} questions in {parts} parts, in the order they came up. Search, or filter by tag."_s, u"{n} preguntas en {parts} partes, en el orden en que surgieron. Busca o filtra por etiqueta."_s},
            {u"{n} questions. Search, or filter by tag."_s, u"{n} preguntas. Busca o filtra por etiqueta."_s},
            {u"about {n} h"_s, u"unas {n} h"_s},
            {u"about {n} min"_s, u"unos {n} min"_s},
            {u"Written from the transcript, not a full transcript; misheard words were fixed from context. Times point into the recording; \"last year\" means {last} and \"this year\" {this}."_s, u"Escrito a partir de la transcripción, no es la transcripción completa; las palabras mal reconocidas se corrigieron por el contexto. Los tiempos remiten a la grabación; «el año pasado» es {last} y «este año», {this}."_s},
            {u"Key Point"_s, u"Clave"_s},
            {u"Key point"_s, u"Clave"_s},
        }},
        {WriteLanguage::fr, {
            {u"long"_s, u"de durée"_s},
            {u"questions answered"_s, u"questions traitées"_s},
            {u"parts"_s, u"parties"_s},
            {u"Q&A"_s, u"Questions-réponses"_s},
            {u"In one line:"_s, u"En une phrase :"_s},
            {u"Play from here in Orlatch"_s, u"Lire à partir d’ici dans Orlatch"_s},
            {u"A Orlatch user shared this page; it doesn’t speak for Orlatch."_s, u"Cette page a été partagée par un utilisateur de Orlatch et n’engage pas Orlatch."_s},
            {u"This report was written by "_s, u"Ce compte rendu a été rédigé par "_s},
            {u" from the recording’s transcript. "_s, u" à partir de la transcription de l’enregistrement. "_s},
            {u"min"_s, u"min"_s},
            {u"{n} questions in {parts} parts, in the order they came up. Search, or filter by tag."_s, u"{n} questions en {parts} parties, dans l’ordre où elles ont été posées. Recherchez ou filtrez par étiquette."_s},
            {u"{n} questions. Search, or filter by tag."_s, u"{n} questions. Recherchez ou filtrez par étiquette."_s},
            {u"about {n} h"_s, u"environ {n} h"_s},
            {u"about {n} min"_s, u"environ {n} min"_s},
            {u"Written from the transcript, not a full transcript; misheard words were fixed from context. Times point into the recording; \"last year\" means {last} and \"this year\" {this}."_s, u"Rédigé à partir de la transcription, sans la reproduire en entier ; les mots mal reconnus ont été corrigés d’après le contexte. Les horodatages renvoient à l’enregistrement ; « l’an dernier » désigne {last} et « cette année » {this}."_s},
            {u"Key Point"_s, u"Essentiel"_s},
            {u"Key point"_s, u"Essentiel"_s},
        }},
        {WriteLanguage::de, {
            {u"long"_s, u"Dauer"_s},
            {u"questions answered"_s, u"beantwortete Fragen"_s},
            {u"parts"_s, u"Teile"_s},
            {u"Q&A"_s, u"Fragen und Antworten"_s},
            {u"In one line:"_s, u"In einem Satz:"_s},
            {u"Play from here in Orlatch"_s, u"Ab hier in Orlatch abspielen"_s},
            {u"A Orlatch user shared this page; it doesn’t speak for Orlatch."_s, u"Diese Seite wurde von einer Orlatch-Nutzerin oder einem Orlatch-Nutzer geteilt und gibt nicht die Meinung von Orlatch wieder."_s},
            {u"This report was written by "_s, u"Dieser Bericht wurde von "_s},
            {u" from the recording’s transcript. "_s, u" anhand des Transkripts der Aufnahme erstellt. "_s},
            {u"min"_s, u"Min."_s},
            {u"{n} questions in {parts} parts, in the order they came up. Search, or filter by tag."_s, u"{n} Fragen in {parts} Teilen, in der Reihenfolge, in der sie gestellt wurden. Suchen oder nach Schlagwort filtern."_s},
            {u"{n} questions. Search, or filter by tag."_s, u"{n} Fragen. Suchen oder nach Schlagwort filtern."_s},
            {u"about {n} h"_s, u"ca. {n} Std."_s},
            {u"about {n} min"_s, u"ca. {n} Min."_s},
            {u"Written from the transcript, not a full transcript; misheard words were fixed from context. Times point into the recording; \"last year\" means {last} and \"this year\" {this}."_s, u"Anhand des Transkripts geschrieben, kein vollständiges Transkript; falsch erkannte Wörter wurden aus dem Zusammenhang korrigiert. Zeitangaben verweisen auf die Aufnahme; „letztes Jahr“ ist {last}, „dieses Jahr“ {this}."_s},
            {u"Key Point"_s, u"Wichtig"_s},
            {u"Key point"_s, u"Wichtig"_s},
        }},
        {WriteLanguage::it, {
            {u"long"_s, u"di durata"_s},
            {u"questions answered"_s, u"domande con risposta"_s},
            {u"parts"_s, u"parti"_s},
            {u"Q&A"_s, u"Domande e risposte"_s},
            {u"In one line:"_s, u"In una riga:"_s},
            {u"Play from here in Orlatch"_s, u"Riproduci da qui in Orlatch"_s},
            {u"A Orlatch user shared this page; it doesn’t speak for Orlatch."_s, u"Questa pagina è stata condivisa da un utente di Orlatch e non rappresenta l’opinione di Orlatch."_s},
            {u"This report was written by "_s, u"Questo resoconto è stato scritto da "_s},
            {u" from the recording’s transcript. "_s, u" a partire dalla trascrizione della registrazione. "_s},
            {u"min"_s, u"min"_s},
            {u"{n} questions in {parts} parts, in the order they came up. Search, or filter by tag."_s, u"{n} domande in {parts} parti, nell’ordine in cui sono state poste. Cerca o filtra per etichetta."_s},
            {u"{n} questions. Search, or filter by tag."_s, u"{n} domande. Cerca o filtra per etichetta."_s},
            {u"about {n} h"_s, u"circa {n} h"_s},
            {u"about {n} min"_s, u"circa {n} min"_s},
            {u"Written from the transcript, not a full transcript; misheard words were fixed from context. Times point into the recording; \"last year\" means {last} and \"this year\" {this}."_s, u"Scritto a partire dalla trascrizione, non è la trascrizione completa; le parole riconosciute male sono state corrette in base al contesto. I tempi rimandano alla registrazione; «l’anno scorso» è il {last} e «quest’anno» il {this}."_s},
            {u"Key Point"_s, u"Importante"_s},
            {u"Key point"_s, u"Importante"_s},
        }},
        {WriteLanguage::pt, {
            {u"long"_s, u"de duração"_s},
            {u"questions answered"_s, u"perguntas respondidas"_s},
            {u"parts"_s, u"partes"_s},
            {u"Q&A"_s, u"Perguntas e respostas"_s},
            {u"In one line:"_s, u"Em uma frase:"_s},
            {u"Play from here in Orlatch"_s, u"Reproduzir a partir daqui no Orlatch"_s},
            {u"A Orlatch user shared this page; it doesn’t speak for Orlatch."_s, u"Esta página foi compartilhada por um usuário do Orlatch e não representa a opinião do Orlatch."_s},
            {u"This report was written by "_s, u"Este relatório foi escrito pelo "_s},
            {u" from the recording’s transcript. "_s, u" a partir da transcrição da gravação. "_s},
            {u"min"_s, u"min"_s},
            {u"{n} questions in {parts} parts, in the order they came up. Search, or filter by tag."_s, u"{n} perguntas em {parts} partes, na ordem em que surgiram. Pesquise ou filtre por etiqueta."_s},
            {u"{n} questions. Search, or filter by tag."_s, u"{n} perguntas. Pesquise ou filtre por etiqueta."_s},
            {u"about {n} h"_s, u"cerca de {n} h"_s},
            {u"about {n} min"_s, u"cerca de {n} min"_s},
            {u"Written from the transcript, not a full transcript; misheard words were fixed from context. Times point into the recording; \"last year\" means {last} and \"this year\" {this}."_s, u"Escrito a partir da transcrição, não é a transcrição completa; palavras mal reconhecidas foram corrigidas pelo contexto. Os tempos remetem à gravação; “ano passado” é {last} e “este ano” é {this}."_s},
            {u"Key Point"_s, u"Importante"_s},
            {u"Key point"_s, u"Importante"_s},
        }},
        {WriteLanguage::ja, {
            {u"long"_s, u"収録時間"_s},
            {u"questions answered"_s, u"件の質疑"_s},
            {u"parts"_s, u"パート"_s},
            {u"Q&A"_s, u"質疑応答"_s},
            {u"In one line:"_s, u"ひとことで："_s},
            {u"Play from here in Orlatch"_s, u"Orlatch でここから再生"_s},
            {u"A Orlatch user shared this page; it doesn’t speak for Orlatch."_s, u"このページは Orlatch のユーザーが共有したもので、Orlatch の見解ではありません。"_s},
            {u"This report was written by "_s, u"このレポートは "_s},
            {u" from the recording’s transcript. "_s, u" が録音の文字起こしをもとに作成しました。"_s},
            {u"min"_s, u"分"_s},
            {u"{n} questions in {parts} parts, in the order they came up. Search, or filter by tag."_s, u"全 {n} 件の質問を、出てきた順に {parts} つのパートに分けています。検索やタグで絞り込めます。"_s},
            {u"{n} questions. Search, or filter by tag."_s, u"全 {n} 件の質問。検索やタグで絞り込めます。"_s},
            {u"about {n} h"_s, u"約 {n} 時間"_s},
            {u"about {n} min"_s, u"約 {n} 分"_s},
            {u"Written from the transcript, not a full transcript; misheard words were fixed from context. Times point into the recording; \"last year\" means {last} and \"this year\" {this}."_s, u"文字起こしをもとにまとめたもので、全文ではありません。認識の誤りは文脈から直しています。時刻は録音内の位置です。「去年」は {last} 年、「今年」は {this} 年を指します。"_s},
            {u"Key Point"_s, u"重要"_s},
            {u"Key point"_s, u"重要"_s},
        }},
        {WriteLanguage::ko, {
            {u"long"_s, u"길이"_s},
            {u"questions answered"_s, u"개 질문"_s},
            {u"parts"_s, u"개 파트"_s},
            {u"Q&A"_s, u"질의응답"_s},
            {u"In one line:"_s, u"한 줄 요약:"_s},
            {u"Play from here in Orlatch"_s, u"Orlatch에서 여기부터 재생"_s},
            {u"A Orlatch user shared this page; it doesn’t speak for Orlatch."_s, u"이 페이지는 Orlatch 사용자가 공유한 것이며 Orlatch의 입장이 아닙니다."_s},
            {u"This report was written by "_s, u"이 리포트는 "_s},
            {u" from the recording’s transcript. "_s, u"가 녹음 전사본을 바탕으로 작성했습니다. "_s},
            {u"min"_s, u"분"_s},
            {u"{n} questions in {parts} parts, in the order they came up. Search, or filter by tag."_s, u"질문 {n}개를 나온 순서대로 {parts}개 파트로 나눴습니다. 검색하거나 태그로 걸러 보세요."_s},
            {u"{n} questions. Search, or filter by tag."_s, u"질문 {n}개. 검색하거나 태그로 걸러 보세요."_s},
            {u"about {n} h"_s, u"약 {n}시간"_s},
            {u"about {n} min"_s, u"약 {n}분"_s},
            {u"Written from the transcript, not a full transcript; misheard words were fixed from context. Times point into the recording; \"last year\" means {last} and \"this year\" {this}."_s, u"전사본을 바탕으로 정리했으며 전체 전사본은 아닙니다. 잘못 인식된 단어는 문맥에 맞게 고쳤습니다. 시간은 녹음 속 위치이며, '작년'은 {last}년, '올해'는 {this}년입니다."_s},
            {u"Key Point"_s, u"중요"_s},
            {u"Key point"_s, u"중요"_s},
        }},
    };
    // Returning a reference is sound because the static outlives the call, and it spares each
    // lookup a copy of the whole map. The reference is const, so no caller can add or change an
    // entry.
    return t;
}

}  // namespace

// Takes the English label as the key, so rewording a label where it is passed in, without changing
// the key in every language block, makes the lookup miss. For German, "about {n} min" gives "ca.
// {n} Min.", with {n} still to be filled. Some labels are halves of one sentence: the German text
// for "This report was written by " leaves its verb to the half that follows the name, so the two
// have to be translated and used as a pair. Their outer blanks are part of the text and keep the
// name apart from its neighbours.
std::optional<QString> translation(WriteLanguage language, const QString& english)
{
    const Table& t = table();
    // Searching with find leaves the map as it is; the subscript operator would insert an empty
    // block for an unknown language and isn't available on a const map.
    const auto lang = t.find(language);
    // A language without a block, English included, ends here. This test must come before the
    // label search, because the end iterator has no hash behind it to search.
    if (lang == t.end())
        return std::nullopt;
    // The match is exact in case, blanks and punctuation. That is why "Key Point" and "Key point"
    // are separate keys with the same translation, and why "key point" would find nothing. A
    // straight apostrophe in place of the typographic one misses in the same way.
    const auto it = lang->second.constFind(english);
    // A missing label is reported as an empty optional, not as an empty string, so the caller can
    // tell "no translation" from a translation that happens to be blank.
    if (it == lang->second.constEnd())
        return std::nullopt;
    // Hands out a QString of the caller's own. It shares its data with the table until it is
    // changed, so the copy is cheap, and filling a placeholder in it leaves the table untouched:
    // "unas {n} h" can become "unas 2 h" for one caller while the next still gets {n}.
    return *it;
}

}  // namespace ReportTranslations
