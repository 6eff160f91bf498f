#pragma once

// How auralis-align is asked and how it answers, for the tool and the program that runs it.
//
//   auralis-align [--model FOLDER]
//
// loads the recogniser's model first and only then reads one request from standard input, so
// that the program can start it ahead of time and have the model ready when the typist asks:
//
//   START END NEAR        one line: look for the sentence in FILE between START and END seconds
//                         (END past the file's end means up to the end; at most
//                         MaxWindowSeconds), near NEAR (the player's position) first
//   FILE                  one line: the file's name, its bytes percent-encoded (RFC 3986)
//   SENTENCE              the rest, up to the end of the input: UTF-8, any characters, at most
//                         MaxSentenceBytes
//
// Standard output has, in this order:
//
//   skipped WORD          one line for each word of the sentence that the recogniser's
//                         dictionary lacks: left out of the match (WORD as normalised, UTF-8)
//   found START SCORE     exit status 0: the sentence starts START seconds into the file (three
//                         decimals), matched with SCORE, from MinScore (weakest accepted) to 1
//   refused REASON        exit status ExitRefused: REASON is RefusedNoWords (fewer than MinWords
//                         words the dictionary knows) or RefusedNotFound (no match, or one
//                         weaker than MinScore)
//
// Exit status 1 (ToolCommandLine::ExitFailed): the file or the recogniser's model cannot be read;
// 2: a usage error (a request that does not read as above). Either way the reason is the last
// line on standard error, after "auralis-align: ".
namespace AlignProtocol {

inline constexpr int ExitRefused = 3;

inline constexpr char SkippedLine[] = "skipped";
inline constexpr char FoundLine[] = "found";
inline constexpr char RefusedLine[] = "refused";
inline constexpr char RefusedNoWords[] = "no-words";
inline constexpr char RefusedNotFound[] = "not-found";

inline constexpr int MaxSentenceBytes = 64 * 1024;
// The first two lines of a request, each at most this long.
inline constexpr int MaxLineBytes = 16 * 1024;
inline constexpr double MaxWindowSeconds = 20 * 60;
// A single word is found in too many places to tell where a sentence starts.
inline constexpr int MinWords = 2;
// A sentence is placed by its first words this many at most: enough to tell one place from
// another, and the time and memory of the search stay bounded however long the sentence is.
inline constexpr int MaxWords = 30;
inline constexpr double MinScore = 0.4;

} // namespace AlignProtocol
